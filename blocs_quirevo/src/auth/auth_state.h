/*
 * Describes where the user stands with the service: the flags say which kind of state it is, and
 * the other fields hold data only for the kinds that need it.
 */
#pragma once

#include <memory>
#include <optional>

#include "common/common_state.h"

namespace quirevo {

class AuthState final : public CommonState {
public:
    using Ptr = std::shared_ptr<const AuthState>;

    bool isAuthorized = false;
    bool isUnauthorized = false;
    bool isRegistered = false;
    std::optional<QString> token;
    // Absent unless the state came from authorized().
    std::optional<bool> persistent;
    // Filled by registered() alone; an authorized state leaves it empty.
    QString username;

    static Ptr unauthorized();
    static Ptr busy();
    static Ptr exception(ApiException e);
    static Ptr registered(QString username);
    static Ptr authorized(QString token, bool persistent = false);

    // The token is masked.
    QString toString() const override;
};

} // namespace quirevo
