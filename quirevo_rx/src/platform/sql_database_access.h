#pragma once

#include <QString>

#include "plugin_registry.h"

namespace quirevo {

// The SQLite engine the local store runs on; registered so a missing driver is found at start,
// not at the first login.
class SqlDatabaseAccess final : public Plugin {
public:
    SqlDatabaseAccess();
    bool isAvailable() const { return m_available; }
    const QString& driverName() const { return m_driver; }

private:
    QString m_driver;
    bool m_available = false;
};

} // namespace quirevo
