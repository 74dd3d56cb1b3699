/*
 * Asks Qt once, at construction, whether its QSQLITE driver is available.
 */
#include "sql_database_access.h"

#include <QSqlDatabase>

namespace quirevo {

SqlDatabaseAccess::SqlDatabaseAccess()
    : m_driver(QStringLiteral("QSQLITE"))
    , m_available(QSqlDatabase::isDriverAvailable(m_driver)) {}

} // namespace quirevo
