#include "auth_bloc.h"

#include <nlohmann/json.hpp>

#include "common/clock.h"
#include "common/timeout.h"
#include "models/backend.h"
#include "models/json_fields.h"

namespace quirevo {

using namespace Qt::StringLiterals;

namespace {

// Runs one of the three limited calls; raises status 0 with `timeoutMessage` when it takes too long.
template <typename T>
QCoro::Task<T> limited(QCoro::Task<T> call, Clock& clock, const QString& timeoutMessage) {
    // An empty result means that the limit passed first. timeoutMessage is a reference held across
    // this suspension; it stays valid because each caller awaits limited() in the same expression
    // that creates the string.
    std::optional<T> result = co_await withTimeout(std::move(call), clock, AuthBloc::kCallLimit);
    if (!result) {
        throw ApiException(0, timeoutMessage);
    }
    co_return std::move(*result);
}

} // namespace

AuthBloc::AuthBloc(Backend& backend, Clock& clock)
    : LogicUnit(u"AuthBloc"_s, AuthState::unauthorized(),
                {.event = UnitLog::Event::Prefixed, .transition = UnitLog::Transition::State})
    , m_api(backend, log(), this)
    , m_clock(clock) {
    logStarted(LogLevel::Info);
}

void AuthBloc::onLogin(const QString& username, const QString& password, bool persistent) {
    add(Login{username, password, persistent});
}

void AuthBloc::onTokenLogin(const QString& token) {
    add(TokenLogin{token});
}

void AuthBloc::onRegister(const QString& username, const QString& password, const QString& email) {
    add(Register{username, password, email});
}

void AuthBloc::onLogout() {
    add(Logout{});
}

// The event is taken by value, so it lives in the coroutine frame and the pointers from get_if
// stay valid until a branch moves from them. The last branch takes whatever is left, at present
// only Logout; a new alternative in AuthEvent needs its own branch or it would log the user out.
QCoro::Task<> AuthBloc::handle(AuthEvent event) {
    if (auto* e = std::get_if<Login>(&event)) {
        co_await login(std::move(*e));
    } else if (auto* t = std::get_if<TokenLogin>(&event)) {
        co_await tokenLogin(std::move(*t));
    } else if (auto* r = std::get_if<Register>(&event)) {
        co_await registerUser(std::move(*r));
    } else {
        co_await logout();
    }
}

QCoro::Task<> AuthBloc::login(Login event) {
    publish(AuthState::busy());
    // Copied first, because the event is moved into _postToken below.
    const bool persistent = event.persistent;
    try {
        const QString token =
            co_await limited(_postToken(std::move(event)), m_clock, u"_postToken: connection timed out"_s);
        // _postToken has already stored the token in m_api, so a listener can make calls as soon
        // as it sees this state.
        publish(AuthState::authorized(token, persistent));
    } catch (const ApiException& e) {
        log().severe(e.toString());
        publish(AuthState::exception(e));
    }
}

// Sends no request: the token is taken as given, and a wrong one shows only when a later call uses
// it. There is nothing to await, so the co_return is what makes this a coroutine.
QCoro::Task<> AuthBloc::tokenLogin(TokenLogin event) {
    publish(AuthState::busy());
    m_api.setToken(event.token);
    // Leaves persistent at its default, so the state says false rather than null.
    publish(AuthState::authorized(event.token));
    co_return;
}

// Registering does not log the user in: the token stays as it was and the state carries just the
// user name. The strings are copied into _postUser, since the name is still needed afterwards.
QCoro::Task<> AuthBloc::registerUser(Register event) {
    try {
        co_await limited(_postUser(event.username, event.password, event.email), m_clock,
                         u"_postUser: connection timed out"_s);
        publish(AuthState::registered(event.username));
    } catch (const ApiException& e) {
        publish(AuthState::exception(e));
    }
}

QCoro::Task<> AuthBloc::logout() {
    try {
        co_await limited(_logout(), m_clock, u"_logout: connection timed out"_s);
        publish(AuthState::unauthorized());
    } catch (const ApiException& e) {
        publish(AuthState::exception(e));
    } catch (const NetworkError& e) {
        // An unreachable service ends the logout like one that did not answer in time; otherwise
        // the screens would stay logged in with a token that is already forgotten.
        publish(AuthState::exception(ApiException(0, QString::fromUtf8(e.what()))));
    }
}

QCoro::Task<QString> AuthBloc::_postToken(Login event) {
    auto alive = keepAlive(); // a late answer still sets the token
    log().fine(u"_postToken: "_s + event.toString());

    ApiRequest request = m_api.request(u"POST"_s, u"/user/tokens"_s);
    request.setHeader(u"Accept"_s, u"application/json"_s);
    // Basic authentication: the name and password are joined as UTF-8 and then encoded, so "ann"
    // and "pw" give "ann:pw" and the header "Basic YW5uOnB3". Base64 is plain ASCII, so fromLatin1
    // loses nothing.
    const QByteArray credentials = event.username.toUtf8() + ':' + event.password.toUtf8();
    request.setHeader(u"Authorization"_s, u"Basic "_s + QString::fromLatin1(credentials.toBase64()));
    const ApiResponse response =
        co_await m_api.send(std::move(request), {.name = u"_postToken"_s,
                                                 .success = {200},
                                                 .refusal = u"_postToken: received response code other than 200"_s,
                                                 .withKey = false});
    // A JSON string; anything else makes get() throw.
    const QString token = QString::fromStdString(json::parse(response.bytes()).get<std::string>());
    m_api.setToken(token);
    co_return token;
}

// The strings are parameters by value, so the coroutine owns them even if it runs on after its
// caller has given up.
QCoro::Task<int> AuthBloc::_postUser(QString username, QString password, QString email) {
    auto alive = keepAlive();
    ApiRequest request = m_api.request(u"POST"_s, u"/user"_s);
    request.setHeader(u"Content-Type"_s, u"application/json"_s);
    // The ordered type keeps the keys in the order they are added. An empty email is left out
    // altogether: "ann" and "pw" alone give {"name":"ann","password":"pw"}.
    nlohmann::ordered_json body = {{"name", username.toStdString()}, {"password", password.toStdString()}};
    if (!email.isEmpty()) {
        body["email"] = email.toStdString();
    }
    request.setBody(QString::fromStdString(body.dump()));
    // A refusal carries no message; its body says why.
    const ApiResponse response = co_await m_api.send(
        std::move(request),
        {.name = u"_postUser"_s, .success = {204}, .refusal = std::nullopt, .withKey = false, .logRefusedBody = true});
    co_return response.statusCode();
}

QCoro::Task<int> AuthBloc::_logout() {
    auto alive = keepAlive(); // a late answer still clears the token
    log().fine(u"_logout"_s);
    const ApiResponse response = co_await m_api.send(
        m_api.request(u"POST"_s, u"/user/logout"_s),
        {.name = u"_logout"_s, .success = {205}, .refusal = u"_logout: received status code other than 205"_s});
    // Reached only when send returns; if it throws, the token stays in place.
    m_api.setToken(QString());
    co_return response.statusCode();
}

} // namespace quirevo
