#pragma once

#include <QString>
#include <chrono>

#include <gtest/gtest.h>

#include "auth/auth_bloc.h"
#include "eventually.h"
#include "stand_in_service.h"

namespace quirevo::test {

// Registers a new account on `service` through the auth unit and logs in with it, for integration
// tests that need an account of their own (its job list and journal hold only what the test adds).
inline ::testing::AssertionResult registerAndLogIn(const StandInService& service, AuthBloc& auth, const QString& name,
                                                   const QString& password, std::chrono::milliseconds limit) {
    if (!settled(auth, limit)) {
        return ::testing::AssertionFailure() << "the auth unit never became idle";
    }
    auth.onRegister(name, password, QString());
    if (!settled(auth, limit) || !auth.state()->isRegistered) {
        return ::testing::AssertionFailure() << "registering failed: " << auth.state()->toString().toStdString();
    }
    const auto turn = service.loginTurn();
    if (!turn) {
        return ::testing::AssertionFailure() << "no turn to log in";
    }
    auth.onLogin(name, password, false);
    if (!settled(auth, limit) || !auth.state()->isAuthorized) {
        return ::testing::AssertionFailure() << "logging in failed: " << auth.state()->toString().toStdString();
    }
    return ::testing::AssertionSuccess();
}

} // namespace quirevo::test
