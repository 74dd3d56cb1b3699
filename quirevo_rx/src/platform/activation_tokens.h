#pragma once

#include <QMetaType>
#include <QString>

class QProcessEnvironment;

namespace quirevo {

// What a start was given by its launcher to bring a window forward and end the launch feedback:
// the Wayland activation token or the X11 start-up id. Empty when started without one.
struct ActivationTokens {
    QString xdgActivationToken;
    QString desktopStartupId;

    static ActivationTokens fromEnvironment(const QProcessEnvironment& environment);
    bool operator==(const ActivationTokens&) const = default;
};

} // namespace quirevo

Q_DECLARE_METATYPE(quirevo::ActivationTokens)
