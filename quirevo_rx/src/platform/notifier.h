#pragma once

#include <QString>

#include "plugin_registry.h"

namespace quirevo {

// Desktop notifications.
class Notifier : public Plugin {
public:
    virtual void notify(const QString& title, const QString& body) = 0;
};

} // namespace quirevo
