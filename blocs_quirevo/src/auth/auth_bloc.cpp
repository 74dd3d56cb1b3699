#include "auth_bloc.h"

#include "common/clock.h"
#include "common/timeout.h"
#include "models/backend.h"

#include <nlohmann/json.hpp>

namespace quirevo {

using namespace Qt::StringLiterals;

namespace {

// Runs one of the three limited calls; raises status 0 with `timeoutMessage` when it takes too long.
template <typename T>
QCoro::Task<T> limited(QCoro::Task<T> call, Clock& clock, const QString& timeoutMessage) {
    std::optional<T> result = co_await withTimeout(std::move(call), clock, AuthBloc::kCallLimit);
    if (!result) {
        throw ApiException(0, timeoutMessage);
    }
    co_return std::move(*result);
}

} // namespace

AuthBloc::AuthBloc(Backend& backend, Clock& clock)
    : LogicUnit(u"AuthBloc"_s, AuthState::unauthorized())
    , m_backend(backend)
    , m_clock(clock) {
    logStarted(LogLevel::Info);
}

void AuthBloc::onLogin(const QString& username, const QString& password, bool persistent) {
    add(Login{username, password, persistent});
}

void AuthBloc::onTokenLogin(const QString& token) { add(TokenLogin{token}); }

void AuthBloc::onRegister(const QString& username, const QString& password, const QString& email) {
    add(Register{username, password, email});
}

void AuthBloc::onLogout() { add(Logout{}); }

void AuthBloc::onTransition(const AuthState::Ptr&, const AuthEvent&, const AuthState::Ptr& next) {
    if (log().isLoggable(LogLevel::Fine)) {
        log().fine(u"State: "_s + next->toString());
    }
}

QCoro::Task<> AuthBloc::handle(AuthEvent event) {
    if (log().isLoggable(LogLevel::Fine)) {
        log().fine(u"Event: "_s + toString(event));
    }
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
    const bool persistent = event.persistent;
    try {
        const QString token =
            co_await limited(_postToken(std::move(event)), m_clock, u"_postToken: connection timed out"_s);
        publish(AuthState::authorized(token, persistent));
    } catch (const ApiException& e) {
        log().severe(e.toString());
        publish(AuthState::exception(e));
    }
}

QCoro::Task<> AuthBloc::tokenLogin(TokenLogin event) {
    publish(AuthState::busy());
    m_token = event.token;
    publish(AuthState::authorized(event.token));
    co_return;
}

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

    ApiRequest request(u"POST"_s, u"/user/tokens"_s, m_backend);
    request.setHeader(u"Accept"_s, u"application/json"_s);
    const QByteArray credentials = event.username.toUtf8() + ':' + event.password.toUtf8();
    request.setHeader(u"Authorization"_s, u"Basic "_s + QString::fromLatin1(credentials.toBase64()));
    log().finer(u"_postToken: "_s + request.toString());

    const ApiResponse response = co_await m_backend.send(request);
    log().finer(u"_postToken: "_s + QString::number(response.statusCode()));
    if (response.statusCode() != 200) {
        throw ApiException(response.statusCode(), u"_postToken: received response code other than 200"_s);
    }
    // A JSON string; anything else makes get() throw.
    const QString token = QString::fromStdString(nlohmann::json::parse(response.bytes().cbegin(), response.bytes().cend()).get<std::string>());
    m_token = token;
    co_return token;
}

QCoro::Task<int> AuthBloc::_postUser(QString username, QString password, QString email) {
    auto alive = keepAlive();
    ApiRequest request(u"POST"_s, u"/user"_s, m_backend);
    request.setHeader(u"Content-Type"_s, u"application/json"_s);
    nlohmann::ordered_json body = {{"name", username.toStdString()}, {"password", password.toStdString()}};
    if (!email.isEmpty()) {
        body["email"] = email.toStdString();
    }
    request.setBody(QString::fromStdString(body.dump()));
    log().finer(u"_postUser: "_s + request.toString());

    const ApiResponse response = co_await m_backend.send(request);
    log().finer(u"_postUser: "_s + QString::number(response.statusCode()));
    if (response.statusCode() != 204) {
        log().severe(u"_postUser: "_s + response.text());
        throw ApiException(response.statusCode(), std::nullopt);
    }
    co_return response.statusCode();
}

QCoro::Task<int> AuthBloc::_logout() {
    auto alive = keepAlive(); // a late answer still clears the token
    log().fine(u"_logout"_s);
    ApiRequest request(u"POST"_s, u"/user/logout"_s, m_backend);
    request.setHeader(u"X-Api-Key"_s, m_token.value_or(QString()));
    log().finer(u"_logout: "_s + request.toString());

    const ApiResponse response = co_await m_backend.send(request);
    log().finer(u"_logout: "_s + QString::number(response.statusCode()));
    if (response.statusCode() != 205) {
        throw ApiException(response.statusCode(), u"_logout: received status code other than 205"_s);
    }
    m_token = QString();
    co_return response.statusCode();
}

} // namespace quirevo
