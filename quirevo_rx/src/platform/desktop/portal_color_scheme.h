#pragma once

#include "common/logger.h"
#include "platform/system_color_scheme.h"

class QDBusVariant;

namespace quirevo {

// The "color-scheme" of the freedesktop settings portal on the session bus: read once at
// creation, without waiting for the answer, then followed through the portal's SettingChanged
// signal. Without a portal the scheme stays NoPreference.
class PortalColorScheme final : public SystemColorScheme {
    Q_OBJECT

public:
    PortalColorScheme();

    Scheme scheme() const override { return m_scheme; }

private slots:
    void onSettingChanged(const QString& group, const QString& key, const QDBusVariant& value);

private:
    void take(const QVariant& value);

    Logger m_log{QStringLiteral("PortalColorScheme")};
    Scheme m_scheme = Scheme::NoPreference;
};

} // namespace quirevo
