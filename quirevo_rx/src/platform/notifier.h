#pragma once

#include <QString>
#include <functional>

#include "plugin_registry.h"

namespace quirevo {

// Desktop notifications.
class Notifier : public Plugin {
public:
    virtual void notify(const QString& title, const QString& body) = 0;
    // With what a click on the notification does; where the desktop cannot say, the plain notice.
    virtual void notifyWithAction(const QString& title, const QString& body, std::function<void()> activated) {
        Q_UNUSED(activated);
        notify(title, body);
    }
};

} // namespace quirevo
