#pragma once

#include "platform/notifier.h"

namespace quirevo {

// Desktop notifications through the freedesktop notification service on the session bus.
class DbusNotifier final : public Notifier {
public:
    explicit DbusNotifier(QString appName);
    void notify(const QString& title, const QString& body) override;

    // Notification services read a body as markup: plain text with its markup characters escaped,
    // so that a file name cannot add links or pictures.
    static QString bodyMarkup(const QString& text);

private:
    QString m_appName;
};

} // namespace quirevo
