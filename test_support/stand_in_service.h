#pragma once

#include <QLockFile>
#include <QString>
#include <memory>
#include <optional>

#include "qt_printers.h"

namespace quirevo::test {

// The stand-in print service that the ctest fixture "quirevo_backend" runs for integration tests.
struct StandInService {
    QString host;   // "localhost:PORT"
    QString caFile; // its CA, to trust for HTTPS
    QString adminKey = QStringLiteral("fixture-admin-key");
    QString folder; // where the fixture keeps its data, port and CA

    // Finds the running service through QUIREVO_BACKEND_FIXTURE_DIR, or else in the build folder
    // of the running test program; nullopt when it is not running.
    static std::optional<StandInService> locate();

    // Mints a single-use top-up code worth `cents` through the admin interface; empty on failure.
    QString mintTopUpCode(int cents) const;

    // Held while a login is under way; null (and the test failed) when none came in time. The
    // service counts a login from one address as failed until it ends, so that guesses sent side
    // by side cannot slip past its lock; the tests all come from 127.0.0.1, and half a dozen
    // logins at once from the tests that ctest runs side by side would lock that address.
    std::unique_ptr<QLockFile> loginTurn() const;
};

// A user name nobody has registered yet, for tests that share one service.
QString uniqueUserName(const QString& stem);

} // namespace quirevo::test
