#include "api_call.h"

#include "common/logic_unit.h"
#include "common/text_form.h"
#include "exceptions/api_exception.h"

namespace quirevo {

using namespace Qt::StringLiterals;

namespace {

QString requestPrefix(const Call& call) {
    switch (call.log) {
    case CallLog::Blank:
        return call.name + u' ';
    case CallLog::Bracket:
        return u'[' + call.name + u"] request: "_s;
    case CallLog::Colon:
        // Leaves the switch for the common return, which also gives the function a value on every
        // path.
        break;
    }
    return call.name + u": "_s;
}

QString answerPrefix(const Call& call) {
    if (call.log == CallLog::Bracket) {
        return u'[' + call.name + u"] response: "_s;
    }
    return call.name + u": "_s;
}

} // namespace

ApiCaller::ApiCaller(Backend& backend, Logger log, const LogicUnitBase* unit)
    : m_backend(backend)
    , m_log(std::move(log))
    , m_unit(unit) {}

ApiRequest ApiCaller::request(QString method, QString path, std::optional<QueryParameters> query) const {
    if (m_unit && m_unit->isClosed()) {
        throw LogicUnitBase::Closed{}; // the backend may be gone with the unit's owner
    }
    return ApiRequest(std::move(method), std::move(path), m_backend, std::move(query));
}

QCoro::Task<ApiResponse> ApiCaller::send(ApiRequest request, Call call) const {
    if (m_unit && m_unit->isClosed()) {
        throw LogicUnitBase::Closed{}; // ends the handler without a trace
    }
    if (call.withKey) {
        request.setHeader(u"X-Api-Key"_s, key());
    }
    if (m_log.isLoggable(LogLevel::Finer)) {
        m_log.finer(requestPrefix(call) + request.toString());
    }
    ApiResponse response = co_await m_backend.send(request, call.connection);
    if (call.answer == AnswerLine::BeforeCheck) {
        logAnswer(call, request, response);
    }
    if (!call.success.contains(response.statusCode())) {
        if (call.logRefusedBody) {
            m_log.severe(call.name + u": "_s + masked(response.text()));
        }
        throw ApiException(response.statusCode(), call.refusal);
    }
    if (call.answer == AnswerLine::AfterCheck) {
        logAnswer(call, request, response);
    }
    co_return response;
}

void ApiCaller::logAnswer(const Call& call, const ApiRequest& request, const ApiResponse& response) const {
    if (!m_log.isLoggable(call.answerLevel)) {
        return; // the body is decoded only for a line that is written
    }
    QString text = answerPrefix(call) + QString::number(response.statusCode());
    switch (call.answerText) {
    case AnswerText::StatusAndBody:
        text += u' ' + response.text();
        break;
    case AnswerText::StatusOnRequest:
        text += u" on "_s + request.method() + u' ' + request.url().toString();
        break;
    case AnswerText::Status:
        break;
    }
    m_log.log(call.answerLevel, masked(std::move(text)));
}

// The check for an empty token is needed: QString::replace with an empty search text would insert
// the mask around every character.
QString ApiCaller::masked(QString text) const {
    if (m_token && !m_token->isEmpty()) {
        text.replace(*m_token, kMaskedText.toString());
    }
    return text;
}

} // namespace quirevo
