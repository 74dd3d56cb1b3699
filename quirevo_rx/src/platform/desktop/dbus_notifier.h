#pragma once

#include "platform/notifier.h"

namespace quirevo {

// Desktop notifications through the freedesktop notification service on the session bus.
class DbusNotifier final : public Notifier {
public:
    explicit DbusNotifier(QString appName);
    void notify(const QString& title, const QString& body) override;

private:
    QString m_appName;
};

} // namespace quirevo
