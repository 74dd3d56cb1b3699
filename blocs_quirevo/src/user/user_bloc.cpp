#include "user_bloc.h"

#include "models/backend.h"
#include "models/json_fields.h"

#include <nlohmann/json.hpp>
#include <stdexcept>

namespace quirevo {

using namespace Qt::StringLiterals;

namespace {

void expectStatus(const ApiResponse& response, int expected, const QString& operation) {
    if (response.statusCode() != expected) {
        throw ApiException(response.statusCode(),
                           operation + u": received response code other than "_s + QString::number(expected));
    }
}

} // namespace

UserBloc::UserBloc(Backend& backend)
    : LogicUnit(u"UserBloc"_s, UserState::init())
    , m_backend(backend) {
    logStarted(LogLevel::Fine);
}

void UserBloc::onStart(const QString& token) { add(InitUser{token}); }
void UserBloc::onRefresh() { add(RefreshUser{}); }
void UserBloc::onChangeUsername(const QString& name) { add(ChangeUsername{name}); }
void UserBloc::onChangeEmail(const QString& email) { add(ChangeEmail{email}); }
void UserBloc::onChangePassword(const QString& oldPassword, const QString& newPassword) {
    add(ChangePassword{oldPassword, newPassword});
}
void UserBloc::onGetOptions() { add(GetOptions{}); }
void UserBloc::onChangeOptions(const JobOptions& options) { add(ChangeOptions{options}); }

void UserBloc::onTransition(const UserState::Ptr& current, const UserEvent&, const UserState::Ptr& next) {
    if (log().isLoggable(LogLevel::Fine)) {
        log().fine(u"Transition from "_s + current->toString() + u" to "_s + next->toString());
    }
}

QCoro::Task<> UserBloc::handle(UserEvent event) {
    if (log().isLoggable(LogLevel::Fine)) {
        log().fine(toString(event));
    }
    try {
        co_await dispatch(std::move(event));
        publish(UserState::result(m_user));
    } catch (const ApiException& e) {
        log().severe(e.toString());
        publish(UserState::exception(e));
    }
}

QCoro::Task<> UserBloc::dispatch(UserEvent event) {
    if (auto* init = std::get_if<InitUser>(&event)) {
        m_token = init->token;
        publish(UserState::busy());
        co_await _getUser();
    } else if (std::holds_alternative<RefreshUser>(event)) {
        publish(UserState::busy());
        co_await _getUser();
    } else if (auto* name = std::get_if<ChangeUsername>(&event)) {
        co_await _putUsername(name->username);
    } else if (auto* email = std::get_if<ChangeEmail>(&event)) {
        co_await _putEmail(email->email);
    } else if (auto* password = std::get_if<ChangePassword>(&event)) {
        co_await _putPassword(password->oldPassword, password->newPassword);
    } else if (std::holds_alternative<GetOptions>(event)) {
        co_await _getOptions();
    } else {
        co_await _putOptions(std::get<ChangeOptions>(event).options);
    }
}

ApiRequest UserBloc::request(const QString& method, const QString& path,
                             std::optional<QList<std::pair<QString, QString>>> query) const {
    ApiRequest r(method, path, m_backend, std::move(query));
    r.setHeader(u"X-Api-Key"_s, m_token.value_or(QString()));
    return r;
}

User& UserBloc::currentUser() {
    if (!m_user) {
        throw std::logic_error("no user loaded yet");
    }
    return *m_user;
}

QCoro::Task<> UserBloc::_getUser() {
    ApiRequest r = request(u"GET"_s, u"/user"_s);
    r.setHeader(u"Accept"_s, u"application/json"_s);
    log().finer(u"[_getUser] request: "_s + r.toString());
    const ApiResponse response = co_await m_backend.send(r);
    expectStatus(response, 200, u"_getUser"_s);
    log().finer(u"[_getUser] response: "_s + QString::number(response.statusCode()));
    m_user = std::make_shared<User>(User::fromMap(json::parse(response.bytes())));
}

QCoro::Task<> UserBloc::_putUsername(QString name) {
    ApiRequest r = request(u"PUT"_s, u"/user/name"_s);
    r.setHeader(u"Content-Type"_s, u"application/json"_s);
    r.setBody(QString::fromStdString(nlohmann::json(name.toStdString()).dump()));
    log().finer(u"[_putUsername] request: "_s + r.toString());
    const ApiResponse response = co_await m_backend.send(r);
    log().finer(u"[_putUsername] response: "_s + QString::number(response.statusCode()));
    expectStatus(response, 205, u"_putUsername"_s);
    currentUser().name = name;
}

QCoro::Task<> UserBloc::_putEmail(QString email) {
    ApiRequest r = request(u"PUT"_s, u"/user/email"_s, QueryParameters{{u"email"_s, email}});
    r.setHeader(u"Content-Type"_s, u"application/json"_s);
    log().finer(u"[_putEmail] request: "_s + r.toString());
    const ApiResponse response = co_await m_backend.send(r);
    log().finer(u"[_putEmail] response: "_s + QString::number(response.statusCode()));
    expectStatus(response, 205, u"_putEmail"_s);
    currentUser().email = email;
}

QCoro::Task<> UserBloc::_putPassword(QString oldPassword, QString newPassword) {
    ApiRequest r = request(u"PUT"_s, u"/user/password"_s);
    r.setHeader(u"Content-Type"_s, u"application/json"_s);
    const nlohmann::ordered_json body = {
        {"password", {{"old", oldPassword.toStdString()}, {"new", newPassword.toStdString()}}}};
    r.setBody(QString::fromStdString(body.dump()));
    log().finer(u"[_putPassword] request: "_s + r.toString());
    const ApiResponse response = co_await m_backend.send(r);
    log().finer(u"[_putPassword] response: "_s + QString::number(response.statusCode()));
    expectStatus(response, 204, u"_putPassword"_s);
}

QCoro::Task<> UserBloc::_getOptions() {
    ApiRequest r = request(u"GET"_s, u"/user/options"_s);
    r.setHeader(u"Accept"_s, u"application/json"_s);
    log().finer(u"[_getOptions] request: "_s + r.toString());
    const ApiResponse response = co_await m_backend.send(r);
    expectStatus(response, 200, u"_getOptions"_s);
    log().finer(u"[_getOptions] response: "_s + QString::number(response.statusCode()) + u' ' + response.text());
    JobOptions options = JobOptions::fromMap(json::parse(response.bytes()));
    currentUser().options = std::move(options);
}

QCoro::Task<> UserBloc::_putOptions(JobOptions options) {
    ApiRequest r = request(u"PUT"_s, u"/user/options"_s);
    r.setHeader(u"Content-Type"_s, u"application/json"_s);
    r.setBodyBytes(options.toJsonBytes());
    log().finer(u"[_putOptions] request: "_s + r.toString());
    const ApiResponse response = co_await m_backend.send(r);
    log().finer(u"[_putOptions] response: "_s + QString::number(response.statusCode()));
    expectStatus(response, 205, u"_putOptions"_s);
    currentUser().options = std::move(options);
}

} // namespace quirevo
