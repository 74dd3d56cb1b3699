#pragma once

#include <QNetworkAccessManager>
#include <QString>
#include <memory>
#include <optional>

#include <gtest/gtest.h>

#include "backend_environment.h"
#include "stand_in_service.h"

namespace quirevo {
struct AppSettings;
}

namespace quirevo::test {

// For tests against the stand-in print service that the ctest fixture "quirevo_backend" runs:
// finds it, reaches it straight through an environment of the fixture's own, and registers
// accounts on it. ctest runs these tests side by side on the one service, so each test works on
// an account of its own: on a shared one, the jobs and bookings of the others show up.
class StandInSession : public ::testing::Test {
public:
    struct Account {
        QString name;
        QString password;
        QString token;
    };

    // The service's three printers. A printer locked by one user refuses the prints of every other
    // one, so each test that locks a printer has one to itself.
    static inline const QString kPrintPrinter = QStringLiteral("44332"); // nobody locks it
    static inline const QString kScanPrinter = QStringLiteral("10001");  // the copy list's scans
    static inline const QString kLockPrinter = QStringLiteral("10002");  // the test of the lock itself

protected:
    // A fixture of its own calls this first, through ASSERT_NO_FATAL_FAILURE.
    void SetUp() override;

    const StandInService& service() const { return *m_service; }
    // Straight to the service, without a proxy in between.
    BackendEnvironment& environment() const { return *m_environment; }
    // What a program reaching the service through `host` (a proxy, say; empty: straight) trusts.
    BackendEnvironment::Options optionsVia(const QString& host = {}) const;
    // Points the program's settings at the service, or at `host` in front of it.
    void pointAt(AppSettings& settings, const QString& host = {}) const;

    ::testing::AssertionResult registerAccount(const QString& name, const QString& password) const;
    // The token of a login, or nullopt when it is refused.
    std::optional<QString> logIn(const QString& name, const QString& password) const;
    // A new account named after `stem`, logged in; its token is empty when that failed (the test
    // has failed then).
    Account freshAccount(const QString& stem, const QString& password = QStringLiteral("Geheim123")) const;

private:
    std::optional<StandInService> m_service;
    std::unique_ptr<QNetworkAccessManager> m_client;
    std::unique_ptr<BackendEnvironment> m_environment;
};

} // namespace quirevo::test
