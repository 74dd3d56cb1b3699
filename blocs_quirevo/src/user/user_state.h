#pragma once

#include "common/common_state.h"
#include "models/user.h"

namespace quirevo {

class UserState final : public StandardStates<UserState, User> {
public:
    // {user, error, isInit, isBusy, isResult, isException}
    QString toString() const override;
};

} // namespace quirevo
