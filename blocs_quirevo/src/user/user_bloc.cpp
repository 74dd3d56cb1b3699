#include "user_bloc.h"

#include <stdexcept>

#include <nlohmann/json.hpp>

#include "models/backend.h"
#include "models/json_fields.h"

namespace quirevo {

using namespace Qt::StringLiterals;

namespace {

// This unit's calls log "[_op] request: …" and "[_op] response: …" and name themselves in their refusal.
Call userCall(const QString& name, int success, AnswerLine answer = AnswerLine::BeforeCheck,
              AnswerText answerText = AnswerText::Status) {
    // The refusal is built from the same name and status that the check uses: _putEmail with 205
    // gives "_putEmail: received response code other than 205".
    return {.name = name,
            .success = {success},
            .refusal = name + u": received response code other than "_s + QString::number(success),
            .log = CallLog::Bracket,
            .answer = answer,
            .answerText = answerText};
}

} // namespace

UserBloc::UserBloc(Backend& backend)
    : LogicUnit(u"UserBloc"_s, UserState::init(),
                {.event = UnitLog::Event::Text, .transition = UnitLog::Transition::FromTo})
    , m_api(backend, log(), this) {
    logStarted(LogLevel::Fine);
}

void UserBloc::onStart(const QString& token) {
    add(InitUser{token});
}
void UserBloc::onRefresh() {
    add(RefreshUser{});
}
void UserBloc::onChangeUsername(const QString& name) {
    add(ChangeUsername{name});
}
void UserBloc::onChangeEmail(const QString& email) {
    add(ChangeEmail{email});
}
quint64 UserBloc::onChangePassword(const QString& oldPassword, const QString& newPassword) {
    const quint64 request = ask(Asked::Password);
    add(ChangePassword{oldPassword, newPassword, request});
    return request;
}
void UserBloc::onGetOptions() {
    add(GetOptions{});
}
quint64 UserBloc::onChangeOptions(const JobOptions& options) {
    const quint64 request = ask(Asked::Options);
    add(ChangeOptions{options, request});
    return request;
}

quint64 UserBloc::ask(Asked what) {
    const quint64 request = ++m_lastRequest;
    m_asked.emplace(request, what);
    return request;
}

void UserBloc::answer(quint64 request, const std::optional<ApiException>& refusal) {
    const auto asked = m_asked.find(request);
    if (asked == m_asked.end()) {
        return;
    }
    const Asked what = asked->second;
    m_asked.erase(asked);
    if (what == Asked::Password) {
        emit passwordAnswered(request, refusal);
    } else {
        emit optionsAnswered(request, refusal);
    }
}

// A change dropped or cut off for a new login is answered too: whoever waits for it stops.
void UserBloc::onStartOver() {
    for (const auto& [request, what] : std::map<quint64, Asked>(m_asked)) {
        answer(request, ApiException::noAnswer(u"the login ended before the answer"_s));
    }
}

QCoro::Task<> UserBloc::handle(UserEvent event) {
    // The screen that asked for a change waits for its answer, also for one that never came.
    quint64 asked = 0;
    if (const auto* password = std::get_if<ChangePassword>(&event)) {
        asked = password->request;
    } else if (const auto* options = std::get_if<ChangeOptions>(&event)) {
        asked = options->request;
    }
    try {
        co_await dispatch(std::move(event));
        publish(UserState::result(m_user));
        answer(asked, std::nullopt);
    } catch (const ApiException& e) {
        log().severe(e.toString());
        publish(UserState::exception(e));
        answer(asked, e);
    } catch (const Closed&) {
        throw;
    } catch (...) {
        answer(asked, failureAsAnswer(std::current_exception()));
        throw;
    }
}

// The event lives in this coroutine's frame, which keeps the pointers from get_if valid while a
// request is awaited. Only the two loading events publish busy; the others go straight to their
// final state.
QCoro::Task<> UserBloc::dispatch(UserEvent event) {
    if (auto* init = std::get_if<InitUser>(&event)) {
        // Must come before _getUser, because request() reads the key while it builds the headers.
        m_api.setToken(init->token);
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
        // A new alternative in UserEvent needs its own branch above, otherwise std::get throws
        // std::bad_variant_access here.
        co_await _putOptions(std::get<ChangeOptions>(event).options);
    }
}

// The key goes first in this unit's requests, before the call's own headers.
ApiRequest UserBloc::request(const QString& method, const QString& path, std::optional<QueryParameters> query) const {
    ApiRequest r = m_api.request(method, path, std::move(query));
    r.setHeader(u"X-Api-Key"_s, m_api.key());
    return r;
}

// Guards edits of the cached user by throwing while m_user is null. Do not keep the reference
// across a load, since _getUser puts another object in its place.
User& UserBloc::currentUser() {
    if (!m_user) {
        throw std::logic_error("no user loaded yet");
    }
    return *m_user;
}

QCoro::Task<> UserBloc::_getUser() {
    ApiRequest r = request(u"GET"_s, u"/user"_s);
    r.setHeader(u"Accept"_s, u"application/json"_s);
    const ApiResponse response =
        co_await m_api.send(std::move(r), userCall(u"_getUser"_s, 200, AnswerLine::AfterCheck));
    // The assignment happens only after the answer was accepted and parsed, so a failed reload
    // leaves the former user in place.
    m_user = std::make_shared<User>(User::fromMap(json::parse(response.bytes())));
}

QCoro::Task<> UserBloc::_putUsername(QString name) {
    ApiRequest r = request(u"PUT"_s, u"/user/name"_s);
    r.setHeader(u"Content-Type"_s, u"application/json"_s);
    // The body is a bare JSON string, not an object. dump() adds the quotes and escapes, so the
    // name Ann is sent as "Ann" with its quotes.
    r.setBody(QString::fromStdString(nlohmann::json(name.toStdString()).dump()));
    co_await m_api.send(std::move(r), userCall(u"_putUsername"_s, 205));
    currentUser().name = name;
}

QCoro::Task<> UserBloc::_putEmail(QString email) {
    // The address travels in the query and the request has no body.
    ApiRequest r = request(u"PUT"_s, u"/user/email"_s, QueryParameters{{u"email"_s, email}});
    r.setHeader(u"Content-Type"_s, u"application/json"_s);
    co_await m_api.send(std::move(r), userCall(u"_putEmail"_s, 205));
    currentUser().email = email;
}

QCoro::Task<> UserBloc::_putPassword(QString oldPassword, QString newPassword) {
    ApiRequest r = request(u"PUT"_s, u"/user/password"_s);
    r.setHeader(u"Content-Type"_s, u"application/json"_s);
    // ordered_json keeps the insertion order, giving {"password":{"old":…,"new":…}}; plain json
    // would sort "new" before "old".
    const nlohmann::ordered_json body = {
        {"password", {{"old", oldPassword.toStdString()}, {"new", newPassword.toStdString()}}}};
    r.setBody(QString::fromStdString(body.dump()));
    // Success is 204 here, not 205 as in the other changes, and m_user stays untouched because it
    // takes no part in this call.
    co_await m_api.send(std::move(r), userCall(u"_putPassword"_s, 204));
}

QCoro::Task<> UserBloc::_getOptions() {
    ApiRequest r = request(u"GET"_s, u"/user/options"_s);
    r.setHeader(u"Accept"_s, u"application/json"_s);
    const ApiResponse response = co_await m_api.send(
        std::move(r), userCall(u"_getOptions"_s, 200, AnswerLine::AfterCheck, AnswerText::StatusAndBody));
    // Parsed into a local first, so that an answer that cannot be read leaves the user's former
    // options alone.
    JobOptions options = JobOptions::fromMap(json::parse(response.bytes()));
    currentUser().options = std::move(options);
}

QCoro::Task<> UserBloc::_putOptions(JobOptions options) {
    ApiRequest r = request(u"PUT"_s, u"/user/options"_s);
    r.setHeader(u"Content-Type"_s, u"application/json"_s);
    // A byte body leaves the Content-Type as set, whereas setBody adds a charset to it.
    r.setBodyBytes(options.toJsonBytes());
    co_await m_api.send(std::move(r), userCall(u"_putOptions"_s, 205));
    // Moved only after the send, since the body above was made from the same object.
    currentUser().options = std::move(options);
}

} // namespace quirevo
