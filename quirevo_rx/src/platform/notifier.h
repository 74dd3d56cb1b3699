#pragma once

#include "plugin_registry.h"

#include <QString>

namespace quirevo {

// Desktop notifications.
class Notifier : public Plugin {
public:
    virtual void notify(const QString& title, const QString& body) = 0;
};

} // namespace quirevo
