#pragma once

#include <qcoro/qcorotask.h>

#include "plugin_registry.h"

namespace quirevo {

// The phones' permission to write to shared storage. Desktops have none and register no such service.
class StoragePermission : public Plugin {
public:
    virtual QCoro::Task<bool> isGranted() = 0;
    // Asks the user; true when granted.
    virtual QCoro::Task<bool> request() = 0;
};

} // namespace quirevo
