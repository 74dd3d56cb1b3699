#pragma once

#include <algorithm>
#include <chrono>

#include "app_scope.h"
#include "auth/auth_bloc.h"
#include "eventually.h"

namespace quirevo::test {

// Every unit of the session that talks to the service has finished, so that no answer still on
// its way outlives the session when a test ends.
inline bool sessionSettled(const SessionUnits& u, std::chrono::milliseconds limit = std::chrono::seconds(5)) {
    const std::vector<const LogicUnitBase*> service = u.serviceUnits();
    return eventually(
        [&] {
            return u.auth.isIdle() && std::all_of(service.begin(), service.end(),
                                                  [](const LogicUnitBase* unit) { return unit->isIdle(); });
        },
        limit);
}

} // namespace quirevo::test
