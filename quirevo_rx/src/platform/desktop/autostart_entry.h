#pragma once

#include <QProcessEnvironment>
#include <QString>

#include "platform/plugin_registry.h"

namespace quirevo {

// The program's entry in the desktop's autostart folder, which starts it hidden in the tray at
// every login. The desktop's own start-up settings may switch the entry off without removing it.
class AutostartEntry final : public Plugin {
public:
    static constexpr char kFileName[] = "de.dadevavarad.OrbelQuirevo.desktop";

    // `folder`: the autostart folder, made when the entry is first written.
    explicit AutostartEntry(QString folder);

    // $XDG_CONFIG_HOME/autostart, or ~/.config/autostart where the variable is unset or relative.
    static QString defaultFolder(const QProcessEnvironment& environment);
    // The entry's contents as this program writes them.
    static QByteArray contents();

    QString path() const;
    // The entry is there and the desktop has not switched it off.
    bool isEnabled() const;
    // Writes the entry whole or leaves the one before; false when the folder does not take it.
    bool enable();
    // True when no entry is left.
    bool disable();

private:
    QString m_folder;
};

} // namespace quirevo
