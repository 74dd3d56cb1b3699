#include "dbus_notifier.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QVariantMap>

namespace quirevo {

using namespace Qt::StringLiterals;

DbusNotifier::DbusNotifier(QString appName)
    : m_appName(std::move(appName)) {}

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
    QDBusMessage message =
        QDBusMessage::createMethodCall(u"org.freedesktop.Notifications"_s, u"/org/freedesktop/Notifications"_s,
                                       u"org.freedesktop.Notifications"_s, u"Notify"_s);
    // Id 0: a new notification each time; "default" is the action of a click on the notification.
    message << m_appName << 0u << QString() << title << bodyMarkup(body)
            << QStringList{u"default"_s, QCoreApplication::translate("DbusNotifier", "Okay")} << QVariantMap() << -1;
    // No notification service is not an error worth more than a lost notice.
    QDBusConnection::sessionBus().call(message, QDBus::NoBlock);
}

} // namespace quirevo
