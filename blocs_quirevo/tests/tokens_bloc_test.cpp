/*
 * Checks how the token unit lists a user's logins, deletes one or all others, and tells client
 * types apart by user agent. The fixture starts a unit against a scripted backend and drops the
 * two states of the start, so a test's own states count from index 0. A list request or a deletion
 * adds two states, a busy one and then its outcome, which is why the tests look at the odd
 * indexes. The unit keeps its last good list between events, and several tests check that failures
 * leave it alone.
 */
#include <QTest>
#include <QTimeZone>

#include <gtest/gtest.h>

#include "case_name.h"
#include "fake_backend.h"
#include "log_capture.h"
#include "tokens/tokens_bloc.h"

namespace quirevo {
namespace {

using test::PrintTo;

using namespace Qt::StringLiterals;
using test::FakeBackend;

// The first entry has the epoch as its creation time and this program's own user agent; the second
// has an empty location and a different client. The order of the keys matters to the log test,
// which expects them in the same order.
const char* kTwoTokens = R"([
  {"id": 1, "user_agent": "QuirevoRx/0.1.0 (Debian GNU/Linux 12; x86_64) Qt/6.4.2", "ip": "10.0.0.1",
   "location": "Berlin", "created": 0, "updated": 90},
  {"id": 2, "user_agent": "curl/7.88.1", "ip": "10.0.0.2", "location": "", "created": 1700000000,
   "updated": 1700000100}
])";

class TokensBlocTest : public ::testing::Test {
protected:
    TokensBlocTest() {
        // Runs in the constructor's body, when context and states, declared further down, already
        // exist for the listener to use.
        bloc->listen(&context, [this](const TokensState::Ptr& s) { states.push_back(s); });
        bloc->onStart(u"c2VjcmV0"_s);
        // The start gives a busy and an init state. They have to arrive before the clear, or they
        // would shift the indexes in the tests.
        waitForStates(2);
        states.clear();
    }

    // Waits for `count` states and for the unit to be idle, so that a state too many would be here.
    bool waitForStates(std::size_t count) {
        // The count runs from the start of the test, not from the last call: a second event is
        // waited for with 4, not 2. Waiting runs the event loop, without which the unit would not
        // get on; it gives up after 3 seconds.
        return QTest::qWaitFor([&] { return states.size() >= count && bloc->isIdle(); }, 3000);
    }

    FakeBackend backend;
    UnitPtr<TokensBloc> bloc = makeUnit<TokensBloc>(backend);
    QObject context;
    std::vector<TokensState::Ptr> states;
};

TEST_F(TokensBlocTest, StartPublishesBusyThenInitWithoutACall) {
    FakeBackend quiet;
    // A second unit is needed because the fixture has already started its own and thrown those
    // states away.
    auto fresh = makeUnit<TokensBloc>(quiet);
    std::vector<TokensState::Ptr> seen;
    fresh->listen(&context, [&](const TokensState::Ptr& s) { seen.push_back(s); });
    fresh->onStart(u"dG9r"_s);
    ASSERT_TRUE(QTest::qWaitFor([&] { return seen.size() == 2; }, 2000));
    EXPECT_TRUE(seen[0]->isBusy);
    EXPECT_TRUE(seen[1]->isInit);
    EXPECT_TRUE(quiet.sent().isEmpty());
}

TEST_F(TokensBlocTest, ListsTokensWithLocalDatesAndClientTypes) {
    backend.replyJson(200, kTwoTokens);
    bloc->onGetTokens();
    ASSERT_TRUE(waitForStates(2));
    EXPECT_TRUE(states[0]->isBusy);
    ASSERT_TRUE(states[1]->isResult);
    const TokenList& tokens = *states[1]->value;
    ASSERT_EQ(tokens.size(), 2);
    EXPECT_EQ(tokens[0].created, QDateTime(QDate(1970, 1, 1), QTime(0, 0), QTimeZone::utc()).toLocalTime());
    // The difference is 90 seconds in whatever time zone the test runs.
    EXPECT_EQ(tokens[0].created.secsTo(tokens[0].updated), 90);
    EXPECT_EQ(tokens[0].clientType, ClientType::native);
    EXPECT_EQ(tokens[1].clientType, ClientType::curl);
    // QString's comparison treats an empty and a null string as equal, so this holds for either.
    EXPECT_EQ(tokens[1].location, QString());

    const ApiRequest& r = backend.lastRequest();
    EXPECT_EQ(r.method(), u"GET"_s);
    EXPECT_EQ(r.path(), u"/user/tokens"_s);
    EXPECT_EQ(r.header(u"X-Api-Key"_s), u"c2VjcmV0"_s);
    EXPECT_EQ(r.header(u"Accept"_s), u"application/json"_s);
}

// The list is logged as the project writes maps, in the backend's key order, not as JSON.
TEST_F(TokensBlocTest, LogsTheDecodedListInTheTextFormOfMaps) {
    // Started before the request, since the list is logged while the answer is handled.
    test::LogCapture capture;
    backend.replyJson(200, kTwoTokens);
    bloc->onGetTokens();
    ASSERT_TRUE(waitForStates(2));
    EXPECT_TRUE(capture.lines().contains(
        u"FINEST TokensBloc: _getTokens: decoded json: [{id: 1, user_agent: QuirevoRx/0.1.0 (Debian GNU/Linux 12; "
        "x86_64) Qt/6.4.2, ip: 10.0.0.1, location: Berlin, created: 0, updated: 90}, {id: 2, user_agent: curl/7.88.1, "
        "ip: 10.0.0.2, location: , created: 1700000000, updated: 1700000100}]"_s))
        << capture.lines().filter(u"decoded"_s).join(u'\n').toStdString();
}

TEST_F(TokensBlocTest, DeletingOneTokenShortensTheListWithoutReloading) {
    backend.replyJson(200, kTwoTokens);
    bloc->onGetTokens();
    // Both answers are queued ahead, the list for the first event and the 205 for the deletion.
    backend.reply(205);
    bloc->onDeleteToken(1);
    ASSERT_TRUE(waitForStates(4));
    // The GET and the DELETE only. A reload would have been a third request.
    EXPECT_EQ(backend.sent().size(), 2);
    EXPECT_EQ(backend.lastRequest().method(), u"DELETE"_s);
    EXPECT_EQ(backend.lastRequest().path(), u"/user/tokens/1"_s);
    ASSERT_TRUE(states[3]->isResult);
    ASSERT_EQ(states[3]->value->size(), 1);
    EXPECT_EQ(states[3]->value->front().id, 2);
    // The shorter list must be a new one: a state published earlier may still be in use and must
    // not change.
    EXPECT_EQ(states[1]->value->size(), 2) << "the earlier result keeps its list";
}

TEST_F(TokensBlocTest, RefusedSingleLogoutKeepsTheList) {
    backend.replyJson(200, kTwoTokens);
    bloc->onGetTokens();
    backend.reply(404);
    bloc->onDeleteToken(1);
    ASSERT_TRUE(waitForStates(4));
    // The deletion needs exactly 205; any other code is published as an exception with the code in
    // its text.
    EXPECT_EQ(states[3]->error->toString(), u"status code other than 205 received (404)"_s);
    EXPECT_EQ(states[1]->value->size(), 2);
}

TEST_F(TokensBlocTest, LoggingOutAllOthersReloadsTheList) {
    backend.reply(205);
    // Answers the GET that the unit sends by itself after a successful DELETE. Without it the
    // reload would have no answer.
    backend.replyJson(200, R"([{"id": 2, "user_agent": "x", "ip": "", "location": "", "created": 1, "updated": 2}])");
    bloc->onDeleteTokens();
    // Deletion and reload are one event with one busy state and one result, hence two states for
    // two requests.
    ASSERT_TRUE(waitForStates(2));
    ASSERT_EQ(backend.sent().size(), 2);
    EXPECT_EQ(backend.sent()[0].request.method(), u"DELETE"_s);
    EXPECT_EQ(backend.sent()[0].request.path(), u"/user/tokens"_s);
    EXPECT_EQ(backend.sent()[1].request.method(), u"GET"_s);
    ASSERT_TRUE(states[1]->isResult);
    EXPECT_EQ(states[1]->value->size(), 1);
}

struct BadList {
    const char* name;
    const char* body;
};

class TokensBlocBadList : public TokensBlocTest, public ::testing::WithParamInterface<BadList> {};

TEST_P(TokensBlocBadList, KeepsThePreviousListAndIsNotLeftBusy) {
    // A good list comes first, so there is something that the bad answer could destroy.
    backend.replyJson(200, kTwoTokens);
    bloc->onGetTokens();
    backend.replyJson(200, GetParam().body);
    bloc->onGetTokens();
    ASSERT_TRUE(waitForStates(4));
    EXPECT_TRUE(states[3]->isException);
    // The request itself succeeded with 200, so the error carries no status and reports 0.
    EXPECT_EQ(states[3]->error->statusCode(), 0);
    EXPECT_EQ(states[1]->value->size(), 2);
    backend.reply(205);
    // Deletes one of the two tokens from the first list. One is left only if the unit still held
    // both after the bad answer.
    bloc->onDeleteToken(2);
    ASSERT_TRUE(waitForStates(6));
    EXPECT_EQ(states[5]->value->size(), 1) << "the old list is still the unit's list";
}

// All rows arrive with status 200 and fail on their content. Types are not converted: an id given
// as text or a creation time of 1.5 spoils the whole list, as does a missing user_agent.
INSTANTIATE_TEST_SUITE_P(
    Cases, TokensBlocBadList,
    ::testing::Values(
        BadList{"NotAnArray", R"({"id": 1})"},
        BadList{"MissingKey", R"([{"id": 1, "ip": "", "location": "", "created": 1, "updated": 2}])"},
        BadList{"IdAsText", R"([{"id": "1", "user_agent": "", "ip": "", "location": "", "created": 1, "updated": 2}])"},
        BadList{"CreatedAsFloat",
                R"([{"id": 1, "user_agent": "", "ip": "", "location": "", "created": 1.5, "updated": 2}])"},
        BadList{"NotJson", "<html>"}),
    test::CaseName());

struct Agent {
    const char* name;
    QString userAgent;
    ClientType expected;
};

class TokensBlocClientType : public ::testing::TestWithParam<Agent> {};

TEST_P(TokensBlocClientType, IsRecognisedFromTheUserAgent) {
    // Called on the class, so no unit or backend is needed.
    EXPECT_EQ(TokensBloc::_parseClientType(GetParam().userAgent), GetParam().expected);
}

// The order of the checks decides, because user agents name several browsers: the electron row
// also contains Chrome and Safari, and the chrome row contains Safari. Firefox counts only
// together with Gecko, so the row without it goes on to curl.
INSTANTIATE_TEST_SUITE_P(
    Cases, TokensBlocClientType,
    ::testing::Values(
        Agent{"ThisApp", u"QuirevoRx/0.1.0 (Debian GNU/Linux 12; x86_64) Qt/6.4.2"_s, ClientType::native},
        Agent{"OlderDesktopClientEvenWithABrowserName",
              u"Mozilla/5.0 (X11) AppleWebKit/537.36 OrbelQuirevo/2.1.0 Chrome/98.0 Electron/17 Safari/537.36"_s,
              ClientType::electron},
        Agent{"ChromeAlsoNamesSafari",
              u"Mozilla/5.0 (X11; Linux x86_64) AppleWebKit/537.36 Chrome/120.0 Safari/537.36"_s, ClientType::chrome},
        Agent{"Firefox", u"Mozilla/5.0 (X11; Linux x86_64; rv:121.0) Gecko/20100101 Firefox/121.0"_s,
              ClientType::firefox},
        Agent{"FirefoxWithoutGeckoFallsThrough", u"Firefox/121.0 curl/8.0"_s, ClientType::curl},
        Agent{"Safari", u"Mozilla/5.0 (Macintosh) AppleWebKit/605.1.15 Version/17.0 Safari/605.1.15"_s,
              ClientType::safari},
        Agent{"Curl", u"curl/7.88.1"_s, ClientType::curl}, Agent{"Empty", QString(), ClientType::unknown}),
    test::CaseName());

TEST(TokensBlocText, EventsAndStatesMaskTheToken) {
    EXPECT_EQ(InitTokens{u"c2VjcmV0"_s}.toString(), u"{token: ***}"_s);
    // Only the token is masked; the id of a login appears in the log text as it is.
    EXPECT_EQ(DeleteToken{7}.toString(), u"{id: 7}"_s);
    EXPECT_EQ(TokensState::init()->toString(),
              u"{value: null, error: null, isInit: true, isBusy: false, isException: false}"_s);
}

} // namespace
} // namespace quirevo
