#pragma once

#include <QHash>
#include <QObject>

#include "platform/notifier.h"

namespace quirevo {

// Desktop notifications through the freedesktop notification service on the session bus.
class DbusNotifier final : public QObject, public Notifier {
    Q_OBJECT

public:
    // appId names the desktop entry and the icon, so that the desktop files the notices under the
    // program (grouping, settings, do-not-disturb rules).
    DbusNotifier(QString appName, QString appId);
    void notify(const QString& title, const QString& body) override;
    void notifyWithAction(const QString& title, const QString& body, std::function<void()> activated) override;

    // Notification services read a body as markup: plain text with its markup characters escaped,
    // so that a file name cannot add links or pictures.
    static QString bodyMarkup(const QString& text);

private slots:
    void onActionInvoked(uint id, const QString& action);
    void onClosed(uint id, uint reason);

private:
    QString m_appName;
    QString m_appId;
    // What a click does, by the service's number of the notification.
    QHash<uint, std::function<void()>> m_actions;
};

} // namespace quirevo
