#pragma once

#include <QString>
#include <optional>

#include <qcoro/qcorotask.h>

#include "common/logger.h"
#include "models/backend.h"

namespace quirevo {

class LogicUnitBase;

// How a call names itself in its request and answer lines.
enum class CallLog {
    Colon,   // "_getJobs: <request>", "_getJobs: <status>"
    Blank,   // "_getJournal <request>", "_getJournal: <status>"
    Bracket, // "[_getUser] request: <request>", "[_getUser] response: <status>"
};

// When the answer line is written: units differ, and their log order is kept.
enum class AnswerLine {
    BeforeCheck, // for every answer, refused ones too
    AfterCheck,  // for accepted answers only
    None,
};

// What the answer line shows after the call's name.
enum class AnswerText {
    Status,          // "205"
    StatusAndBody,   // "202 \"u-1\""
    StatusOnRequest, // "200 on GET https://…"
};

// The statuses that count as success: one, or two.
// GCC 12: see docs/logic_units.md, coroutine checklist (braced lists).
struct Success {
    int status = 0;
    std::optional<int> orElse;

    bool contains(int s) const { return s == status || s == orElse; }
};

// One backend call of a unit: its name, the statuses that count as success, the message of the
// ApiException for any other status, and how it is logged.
struct Call {
    QString name;
    Success success;
    std::optional<QString> refusal;
    CallLog log = CallLog::Colon;
    AnswerLine answer = AnswerLine::BeforeCheck;
    AnswerText answerText = AnswerText::Status;
    LogLevel answerLevel = LogLevel::Finer;
    ConnectionMode connection = ConnectionMode::Persistent;
    bool withKey = true;         // carries the login token as "X-Api-Key"
    bool logRefusedBody = false; // a refused answer's body goes to the log at severe
};

// Makes a unit's backend calls: the login token as key, the request and answer lines at the
// levels every unit uses, and the status check. Headers and body are the caller's.
class ApiCaller {
public:
    // With `unit`, nothing is sent once the unit is closed: its owner, and the backend it was
    // given, may be gone while a handler of it runs on to its next step.
    ApiCaller(Backend& backend, Logger log, const LogicUnitBase* unit = nullptr);

    const std::optional<QString>& token() const { return m_token; }
    void setToken(QString token) { m_token = std::move(token); }
    // The key sent with every call: the token, or the empty text before there is one.
    QString key() const { return m_token.value_or(QString()); }

    ApiRequest request(QString method, QString path, std::optional<QueryParameters> query = std::nullopt) const;

    // `text` with the key masked: a service may echo it in a body that goes to the log.
    QString masked(QString text) const;

    // Sends `request` and yields the answer when its status is one of `call.success`; throws
    // ApiException(status, call.refusal) otherwise. A key already set keeps its place.
    QCoro::Task<ApiResponse> send(ApiRequest request, Call call) const;

private:
    void logAnswer(const Call& call, const ApiRequest& request, const ApiResponse& response) const;

    Backend& m_backend;
    Logger m_log;
    const LogicUnitBase* m_unit;
    std::optional<QString> m_token;
};

} // namespace quirevo
