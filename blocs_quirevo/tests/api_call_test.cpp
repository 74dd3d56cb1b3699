/*
 * Checks what ApiCaller logs, which statuses it accepts and where it puts the key header. A fake
 * backend gives the answers, each set before the call that uses it. The parameterised suite sends
 * the same GET request under different Call descriptions and compares the complete log and the
 * refusal. The last test makes three sends through one caller to follow the key header from no
 * token, to a set token, to a call without key.
 */
#include <gtest/gtest.h>

#include "case_name.h"
#include "exceptions/api_exception.h"
#include "fake_backend.h"
#include "log_capture.h"
#include "models/api_call.h"
#include "run_task.h"

namespace quirevo {
namespace {

using test::PrintTo;

using namespace Qt::StringLiterals;
using test::FakeBackend;

// Text form of the request that the parameterised cases share. Host and base path have to match
// those of FakeBackend, or each case fails on its first line.
const QString kRequest = u"{method: GET, path: /x, query: null, backend: {host: backend.test, basePath: /api/v1}}"_s;

struct CallCase {
    const char* name;
    Call call;
    // What the backend answers; whether that counts as success depends on call.success.
    int status;
    QStringList lines;              // in order
    std::optional<QString> refusal; // the exception's text form, when the call is refused
};

class ApiCallerSend : public ::testing::TestWithParam<CallCase> {};

// The units' log order depends on these choices; the lines must come exactly so.
TEST_P(ApiCallerSend, WritesTheLinesInTheCallsOrderAndChecksTheStatus) {
    const CallCase& c = GetParam();
    FakeBackend backend;
    // The quotes belong to the body, which is why expected lines show 200 "body" with them.
    backend.reply(c.status, "\"body\"");
    ApiCaller api(backend, Logger(u"Unit"_s));
    api.setToken(u"a2V5"_s);
    // Created after the setup, so the exact comparison below covers the request and its send.
    test::LogCapture capture;

    // Stays nullopt when send returns normally, so the comparison catches an unexpected refusal as
    // well as a missing one.
    std::optional<QString> refusal;
    try {
        test::runTask(api.send(api.request(u"GET"_s, u"/x"_s), c.call));
    } catch (const ApiException& e) {
        refusal = e.toString();
    }
    // Compares whole lists: an extra, missing or swapped line fails the case.
    EXPECT_EQ(capture.lines(), c.lines);
    EXPECT_EQ(refusal, c.refusal);
}

// Fields left out of a Call take its defaults, and the first case shows them: a colon after the
// name, then the status line at FINER even though 404 is refused. With AfterCheck, the 500 leaves
// only the request line. Success {200, 202} accepts 202 as well, and a missing refusal text with
// status 470 reads "null (470)".
INSTANTIATE_TEST_SUITE_P(
    Cases, ApiCallerSend,
    ::testing::Values(
        CallCase{"AnswerLineBeforeTheCheck",
                 {.name = u"_deleteJob"_s, .success = {205}, .refusal = u"received status code other than 205"_s},
                 404,
                 {u"FINER Unit: _deleteJob: "_s + kRequest, u"FINER Unit: _deleteJob: 404"_s},
                 u"received status code other than 205 (404)"_s},
        CallCase{"AnswerLineOnlyAfterAnAcceptedAnswer",
                 {.name = u"_getUser"_s,
                  .success = {200},
                  .refusal = u"m"_s,
                  .log = CallLog::Bracket,
                  .answer = AnswerLine::AfterCheck},
                 500,
                 {u"FINER Unit: [_getUser] request: "_s + kRequest},
                 u"m (500)"_s},
        CallCase{
            "BracketedLinesWithTheBodyAtFinest",
            {.name = u"_getQueue"_s,
             .success = {200},
             .refusal = u"m"_s,
             .log = CallLog::Bracket,
             .answer = AnswerLine::AfterCheck,
             .answerText = AnswerText::StatusAndBody,
             .answerLevel = LogLevel::Finest},
            200,
            {u"FINER Unit: [_getQueue] request: "_s + kRequest, u"FINEST Unit: [_getQueue] response: 200 \"body\""_s},
            std::nullopt},
        CallCase{"BlankAfterTheNameOfTheRequestLine",
                 {.name = u"_postQueue"_s,
                  .success = {202},
                  .refusal = u"not 202"_s,
                  .log = CallLog::Blank,
                  .answerText = AnswerText::StatusAndBody},
                 423,
                 {u"FINER Unit: _postQueue "_s + kRequest, u"FINER Unit: _postQueue: 423 \"body\""_s},
                 u"not 202 (423)"_s},
        CallCase{"StatusOnTheRequest",
                 {.name = u"_getTokens"_s, .success = {200}, .answerText = AnswerText::StatusOnRequest},
                 200,
                 {u"FINER Unit: _getTokens: "_s + kRequest,
                  u"FINER Unit: _getTokens: 200 on GET https://backend.test/api/v1/x"_s},
                 std::nullopt},
        CallCase{"NoAnswerLine",
                 {.name = u"_putJobOptions"_s, .success = {205}, .refusal = u"m"_s, .answer = AnswerLine::None},
                 205,
                 {u"FINER Unit: _putJobOptions: "_s + kRequest},
                 std::nullopt},
        CallCase{"SecondSuccessStatus",
                 {.name = u"_copyJob"_s, .success = {200, 202}, .refusal = u"m"_s},
                 202,
                 {u"FINER Unit: _copyJob: "_s + kRequest, u"FINER Unit: _copyJob: 202"_s},
                 std::nullopt},
        CallCase{"RefusedBodyAtSevereAndNoMessage",
                 {.name = u"_postUser"_s, .success = {204}, .refusal = std::nullopt, .logRefusedBody = true},
                 470,
                 {u"FINER Unit: _postUser: "_s + kRequest, u"FINER Unit: _postUser: 470"_s,
                  u"SEVERE Unit: _postUser: \"body\""_s},
                 u"null (470)"_s}),
    test::CaseName());

// HeaderList comparisons include the order, so these checks pin the position of the key and not
// just its presence.
TEST(ApiCaller, SendsTheTokenAsKeyAfterTheCallersHeadersOrInThePlaceTheCallerGaveIt) {
    FakeBackend backend;
    ApiCaller api(backend, Logger(u"Unit"_s));

    backend.reply(200);
    // Only Accept is set here, so send appends the key behind it.
    ApiRequest first = api.request(u"GET"_s, u"/x"_s);
    first.setHeader(u"Accept"_s, u"application/json"_s);
    test::runTask(api.send(std::move(first), {.name = u"_x"_s, .success = {200}}));
    EXPECT_EQ(backend.lastRequest().headers(),
              (HeaderList{{u"Accept"_s, u"application/json"_s}, {u"X-Api-Key"_s, QString()}}))
        << "before any token the key is empty";

    api.setToken(u"a2V5"_s);
    backend.reply(200);
    ApiRequest second = api.request(u"GET"_s, u"/x"_s);
    // Setting the key by hand fixes its place in front of Accept; send then neither moves it nor
    // adds a second one. UserBloc::request relies on this.
    second.setHeader(u"X-Api-Key"_s, api.key());
    second.setHeader(u"Accept"_s, u"application/json"_s);
    test::runTask(api.send(std::move(second), {.name = u"_x"_s, .success = {200}}));
    EXPECT_EQ(backend.lastRequest().headers(),
              (HeaderList{{u"X-Api-Key"_s, u"a2V5"_s}, {u"Accept"_s, u"application/json"_s}}));

    backend.reply(200);
    // Without the key the header is missing altogether, which differs from the empty value in the
    // first send.
    test::runTask(
        api.send(api.request(u"POST"_s, u"/user/tokens"_s), {.name = u"_x"_s, .success = {200}, .withKey = false}));
    EXPECT_FALSE(backend.lastRequest().header(u"X-Api-Key"_s).has_value());
}

} // namespace
} // namespace quirevo
