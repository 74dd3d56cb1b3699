#include "dbus_notifier.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QVariantMap>

namespace quirevo {

using namespace Qt::StringLiterals;

DbusNotifier::DbusNotifier(QString appName, QString appId)
    : m_appName(std::move(appName))
    , m_appId(std::move(appId)) {
    // Only from the notification service: the match names it as the sender.
    QDBusConnection bus = QDBusConnection::sessionBus();
    bus.connect(u"org.freedesktop.Notifications"_s, u"/org/freedesktop/Notifications"_s,
                u"org.freedesktop.Notifications"_s, u"ActionInvoked"_s, this, SLOT(onActionInvoked(uint, QString)));
    bus.connect(u"org.freedesktop.Notifications"_s, u"/org/freedesktop/Notifications"_s,
                u"org.freedesktop.Notifications"_s, u"NotificationClosed"_s, this, SLOT(onClosed(uint, uint)));
}

// Works in one pass over the source text, so the ampersands it writes are not escaped again: "R&D"
// becomes "R&amp;D".
QString DbusNotifier::bodyMarkup(const QString& text) {
    QString escaped;
    escaped.reserve(text.size());
    for (const QChar c : text) {
        switch (c.unicode()) {
        case u'&':
            escaped += u"&amp;"_s;
            break;
        case u'<':
            escaped += u"&lt;"_s;
            break;
        case u'>':
            escaped += u"&gt;"_s;
            break;
        default:
            escaped += c;
        }
    }
    return escaped;
}

void DbusNotifier::notify(const QString& title, const QString& body) {
    notifyWithAction(title, body, {});
}

void DbusNotifier::notifyWithAction(const QString& title, const QString& body, std::function<void()> activated) {
    QDBusMessage message =
        QDBusMessage::createMethodCall(u"org.freedesktop.Notifications"_s, u"/org/freedesktop/Notifications"_s,
                                       u"org.freedesktop.Notifications"_s, u"Notify"_s);
    // Id 0: a new notification each time; "default" is the action of a click on the notification.
    message << m_appName << 0u << m_appId << title << bodyMarkup(body)
            << QStringList{u"default"_s, QCoreApplication::translate("DbusNotifier", "Okay")}
            << QVariantMap{{u"desktop-entry"_s, m_appId}} << -1;
    if (!activated) {
        // No notification service is not an error worth more than a lost notice.
        QDBusConnection::sessionBus().call(message, QDBus::NoBlock);
        return;
    }
    auto* watcher = new QDBusPendingCallWatcher(QDBusConnection::sessionBus().asyncCall(message), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this,
            [this, activated = std::move(activated)](QDBusPendingCallWatcher* call) mutable {
                const QDBusPendingReply<uint> reply = *call;
                if (!reply.isError()) {
                    m_actions.insert(reply.value(), std::move(activated));
                }
                call->deleteLater();
            });
}

void DbusNotifier::onActionInvoked(uint id, const QString& action) {
    if (action == u"default"_s) {
        // take() removes the entry before the call, so a callback runs at most once and may itself
        // send notifications. An unknown id yields an empty function, which the condition rejects.
        if (const std::function<void()> activated = m_actions.take(id)) {
            activated();
        }
    }
}

void DbusNotifier::onClosed(uint id, uint reason) {
    Q_UNUSED(reason);
    // Without this, a notification closed without a click would keep its callback and everything
    // captured in it.
    m_actions.remove(id);
}

} // namespace quirevo
