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
    // The token to hand to a Wayland compositor. Launchers built on GLib before 2.76 (Debian 12's
    // GNOME, GTK's own launchers) name it DESKTOP_STARTUP_ID on Wayland too.
    QString waylandToken() const;
    bool operator==(const ActivationTokens&) const = default;
};

} // namespace quirevo

Q_DECLARE_METATYPE(quirevo::ActivationTokens)
