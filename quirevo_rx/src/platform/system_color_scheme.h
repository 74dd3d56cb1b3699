#pragma once

#include <QObject>

#include "plugin_registry.h"

namespace quirevo {

// The desktop's preference for light or dark windows, and its changes while the program runs.
class SystemColorScheme : public QObject, public Plugin {
    Q_OBJECT

public:
    // The values of the freedesktop appearance setting "color-scheme", in its order.
    enum class Scheme { NoPreference, Dark, Light };

    // The last value the desktop gave; NoPreference until it has answered, or where it cannot say.
    virtual Scheme scheme() const = 0;

signals:
    void schemeChanged(quirevo::SystemColorScheme::Scheme scheme);
};

} // namespace quirevo
