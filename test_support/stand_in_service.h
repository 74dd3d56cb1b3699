#pragma once

#include <QString>
#include <optional>

#include "qt_printers.h"

namespace quirevo::test {

// The stand-in print service that the ctest fixture "quirevo_backend" runs for integration tests.
struct StandInService {
    QString host;   // "localhost:PORT"
    QString caFile; // its CA, to trust for HTTPS
    QString adminKey = QStringLiteral("fixture-admin-key");

    // Finds the running service through QUIREVO_BACKEND_FIXTURE_DIR, or else in the build folder
    // of the running test program; nullopt when it is not running.
    static std::optional<StandInService> locate();

    // Mints a single-use top-up code worth `cents` through the admin interface; empty on failure.
    QString mintTopUpCode(int cents) const;
};

// A user name nobody has registered yet, for tests that share one service.
QString uniqueUserName(const QString& stem);

} // namespace quirevo::test
