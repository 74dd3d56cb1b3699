/*
 * Builds the states AuthBloc publishes and writes them as text. Each factory fills a fresh object,
 * sets one flag and the data that goes with it, and returns it as a pointer to const, so that
 * listeners can share it unchanged.
 */
#include "auth_state.h"

#include "common/text_form.h"

namespace quirevo {

using namespace Qt::StringLiterals;

// Both the state AuthBloc starts in and the one that follows a successful logout.
AuthState::Ptr AuthState::unauthorized() {
    auto s = std::make_shared<AuthState>();
    s->isUnauthorized = true;
    return s;
}

AuthState::Ptr AuthState::busy() {
    auto s = std::make_shared<AuthState>();
    s->isBusy = true;
    return s;
}

AuthState::Ptr AuthState::exception(ApiException e) {
    auto s = std::make_shared<AuthState>();
    s->isException = true;
    s->error = std::move(e);
    return s;
}

AuthState::Ptr AuthState::registered(QString username) {
    auto s = std::make_shared<AuthState>();
    s->isRegistered = true;
    s->username = std::move(username);
    return s;
}

// Sets persistent even when it is false, so an absent value means that the state did not come from
// here.
AuthState::Ptr AuthState::authorized(QString token, bool persistent) {
    auto s = std::make_shared<AuthState>();
    s->isAuthorized = true;
    s->token = std::move(token);
    s->persistent = persistent;
    return s;
}

QString AuthState::toString() const {
    TextMap map;
    map.flag(u"isInit", isInit)
        .flag(u"isBusy", isBusy)
        .flag(u"isAuthorized", isAuthorized)
        .flag(u"isUnauthorized", isUnauthorized)
        .flag(u"isRegistered", isRegistered)
        .flag(u"isException", isException)
        .masked(u"token", token);
    // Three outcomes are kept apart: true, false, and null for a state that is not a login.
    if (persistent) {
        map.flag(u"persistent", *persistent);
    } else {
        map.null(u"persistent");
    }
    return map.text(u"username", username).text(u"error", errorText()).toString();
}

} // namespace quirevo
