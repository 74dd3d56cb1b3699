/*
 * Drives AuthBloc through its public calls and checks the published states, the recorded requests,
 * the token it holds and its log lines. The fixture listens before a test makes its first call and
 * keeps each state along with a short label, so whole sequences can be compared. Answers are set
 * on the fake backend ahead of the calls that use them, or held back and given by hand where
 * timing matters. Waiting runs the Qt event loop, and a fake clock lets the ten-second limit pass
 * at once.
 */
#include <QCoreApplication>
#include <QTest>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "auth/auth_bloc.h"
#include "case_name.h"
#include "eventually.h"
#include "fake_backend.h"
#include "fake_clock.h"
#include "log_capture.h"

namespace quirevo {
namespace {

using test::PrintTo;

using namespace std::chrono_literals;
using namespace Qt::StringLiterals;
using test::FakeBackend;
using test::FakeClock;

// Reduces a state to one string for comparing sequences. The first flag that is set wins, in the
// order written here, and a state with none of them, such as the initial one, gives "?".
QString label(const AuthState::Ptr& s) {
    if (s->isBusy) {
        return u"busy"_s;
    }
    if (s->isException) {
        return u"exception "_s + s->error->toString();
    }
    if (s->isAuthorized) {
        // Dereferences both optionals, so an authorized state has to carry a token and a
        // persistent flag.
        return u"authorized %1 persistent=%2"_s.arg(*s->token, *s->persistent ? u"true"_s : u"false"_s);
    }
    if (s->isRegistered) {
        return u"registered "_s + s->username;
    }
    return s->isUnauthorized ? u"unauthorized"_s : u"?"_s;
}

class AuthBlocTest : public ::testing::Test {
protected:
    AuthBlocTest() {
        // The members declared further down already exist here, because they are initialised
        // before the constructor body runs.
        bloc->listen(&context, [this](const AuthState::Ptr& s) {
            // The full states are kept beside the labels for tests that look at fields the label
            // drops, such as the error's status code.
            states.push_back(s);
            seen.append(label(s));
        });
    }

    // Waits for `count` states and for the unit to be idle, so that a state too many would be here.
    bool waitForStates(qsizetype count) {
        // Gives up with false after 3000 ms. More states than asked for also satisfy it, so a test
        // must still compare the exact list or size afterwards.
        return QTest::qWaitFor([&] { return seen.size() >= count && bloc->isIdle(); }, 3000);
    }

    // Backend and clock stand before bloc because it is constructed from them; members are
    // destroyed in reverse order, so they also outlast it.
    FakeBackend backend;
    FakeClock clock;
    UnitPtr<AuthBloc> bloc = makeUnit<AuthBloc>(backend, clock);
    QObject context;
    std::vector<AuthState::Ptr> states;
    QStringList seen;
};

struct Credentials {
    const char* name;
    QString username;
    QString password;
    // The complete header value, including the "Basic " prefix.
    QString expectedAuthorization;
};

class AuthBlocLogin : public AuthBlocTest, public ::testing::WithParamInterface<Credentials> {};

TEST_P(AuthBlocLogin, SendsBasicCredentialsAsUtf8AndPublishesTheToken) {
    const Credentials& c = GetParam();
    // The service answers with a JSON string, so the body has quotes that the token must not have.
    backend.replyJson(200, "\"dG9rZW4tMQ==\"");
    bloc->onLogin(c.username, c.password, true);
    ASSERT_TRUE(waitForStates(2));
    EXPECT_EQ(seen, QStringList({u"busy"_s, u"authorized dG9rZW4tMQ== persistent=true"_s}));
    EXPECT_EQ(bloc->token(), u"dG9rZW4tMQ=="_s);

    // Stops the test here if nothing was sent, before lastRequest is read. A second request would
    // fail it too.
    ASSERT_EQ(backend.sent().size(), 1);
    const ApiRequest& request = backend.lastRequest();
    EXPECT_EQ(request.method(), u"POST"_s);
    EXPECT_EQ(request.url().toString(), u"https://backend.test/api/v1/user/tokens"_s);
    EXPECT_EQ(request.header(u"Authorization"_s), c.expectedAuthorization);
    EXPECT_EQ(request.header(u"Accept"_s), u"application/json"_s);
    // A login has no key yet and identifies itself by the Authorization header alone.
    EXPECT_FALSE(request.header(u"X-Api-Key"_s).has_value());
    EXPECT_TRUE(request.body().isEmpty());
}

// The umlaut pair takes 13 bytes in UTF-8, hence 20 Base64 characters ending in two padding signs;
// Latin-1 would need 11 bytes and give 16 characters. In a:b:c the first colon ends the name, so a
// colon in the password needs no escaping.
INSTANTIATE_TEST_SUITE_P(Cases, AuthBlocLogin,
                         ::testing::Values(
                             // "u:p" is exactly three bytes
                             Credentials{"OneLetterNameAndPassword", u"u"_s, u"p"_s, u"Basic dTpw"_s},
                             // "jürgen:päss" in UTF-8, not Latin-1
                             Credentials{"Umlauts", u"jürgen"_s, u"päss"_s, u"Basic asO8cmdlbjpww6Rzcw=="_s},
                             Credentials{"ColonInsideThePassword", u"a"_s, u"b:c"_s, u"Basic YTpiOmM="_s}),
                         test::CaseName());

TEST_F(AuthBlocTest, RefusedLoginPublishesTheStatusAndLogsItAtSevere) {
    test::LogCapture capture;
    backend.reply(401);
    bloc->onLogin(u"demo"_s, u"wrong"_s, false);
    ASSERT_TRUE(waitForStates(2));
    EXPECT_EQ(seen, QStringList({u"busy"_s, u"exception _postToken: received response code other than 200 (401)"_s}));
    EXPECT_TRUE(capture.contains(u"SEVERE AuthBloc: _postToken: received response code other than 200 (401)"_s));
    // No token was ever set, so the optional is empty. After a logout it holds a string instead.
    EXPECT_FALSE(bloc->token().has_value());
}

struct BrokenAnswer {
    const char* name;
    int status;
    QByteArray body;
    // When set, the request fails with this text, and status and body are not used.
    std::optional<QString> networkError;
};

class AuthBlocBrokenLogin : public AuthBlocTest, public ::testing::WithParamInterface<BrokenAnswer> {};

// The screen must get a state it can recover from, and the unit must take the next event.
TEST_P(AuthBlocBrokenLogin, EndsInStatusZeroAndTakesTheNextEvent) {
    const BrokenAnswer& c = GetParam();
    if (c.networkError) {
        backend.failWith(*c.networkError);
    } else {
        backend.reply(c.status, c.body);
    }
    bloc->onLogin(u"demo"_s, u"demo1234"_s, false);
    // Added right behind the failing login, so its two states prove that the unit went on working.
    // It needs no answer from the backend.
    bloc->onTokenLogin(u"b2xk"_s);
    ASSERT_TRUE(waitForStates(4));
    // waitForStates would accept more than four, and the indexing below needs at least these.
    ASSERT_EQ(seen.size(), 4);
    EXPECT_EQ(seen[0], u"busy"_s);
    EXPECT_TRUE(states[1]->isException);
    // Status 0 is expected even where the service said 200, because an unreadable answer counts as
    // no valid answer.
    EXPECT_EQ(states[1]->error->statusCode(), 0);
    EXPECT_EQ(seen.mid(2), QStringList({u"busy"_s, u"authorized b2xk persistent=false"_s}));
}

// The second case is valid JSON but an object where a string is needed, so it must fail just like
// the body that does not parse.
INSTANTIATE_TEST_SUITE_P(Cases, AuthBlocBrokenLogin,
                         ::testing::Values(BrokenAnswer{"BodyIsNotJson", 200, "<html>", std::nullopt},
                                           BrokenAnswer{"JsonOfTheWrongKind", 200, "{\"token\":\"x\"}", std::nullopt},
                                           BrokenAnswer{"EmptyBody", 200, "", std::nullopt},
                                           BrokenAnswer{"ConnectionRefused", 0, "", u"Connection refused"_s}),
                         test::CaseName());

TEST_F(AuthBlocTest, TokenLoginNeedsNoNetworkAndIsNotPersistent) {
    bloc->onTokenLogin(u"c3RvcmVk"_s);
    ASSERT_TRUE(waitForStates(2));
    EXPECT_EQ(seen, QStringList({u"busy"_s, u"authorized c3RvcmVk persistent=false"_s}));
    // The given token is taken as it is, without asking the service about it.
    EXPECT_TRUE(backend.sent().isEmpty());
    EXPECT_EQ(bloc->token(), u"c3RvcmVk"_s);
}

struct Registration {
    const char* name;
    QString email;
    // The exact JSON text, so the order of the keys counts as well.
    std::string expectedBody;
};

class AuthBlocRegister : public AuthBlocTest, public ::testing::WithParamInterface<Registration> {};

TEST_P(AuthBlocRegister, PostsTheNewUserAndPublishesRegisteredWithoutBusy) {
    backend.reply(204);
    bloc->onRegister(u"neu"_s, u"Passwört1"_s, GetParam().email);
    // The wait ends only when the unit is idle, so a busy state would be in the list and fail the
    // comparison below.
    ASSERT_TRUE(waitForStates(1));
    EXPECT_EQ(seen, QStringList{u"registered neu"_s});
    const ApiRequest& request = backend.lastRequest();
    EXPECT_EQ(request.method(), u"POST"_s);
    EXPECT_EQ(request.path(), u"/user"_s);
    EXPECT_EQ(request.body().toStdString(), GetParam().expectedBody);
    EXPECT_EQ(request.headersForSending(), (HeaderList{{u"Content-Type"_s, u"application/json; charset=utf-8"_s}}));
}

// An empty address drops the email key entirely instead of sending it with an empty value.
INSTANTIATE_TEST_SUITE_P(
    Cases, AuthBlocRegister,
    ::testing::Values(Registration{"WithEmail", u"neu@example.org"_s,
                                   R"({"name":"neu","password":"Passwört1","email":"neu@example.org"})"},
                      Registration{"EmptyEmailLeftOut", QString(), R"({"name":"neu","password":"Passwört1"})"}),
    test::CaseName());

// The service's explanation goes to the log at SEVERE, while the published exception has only the
// status, shown as "null (470)".
TEST_F(AuthBlocTest, RefusedRegistrationLogsTheBodyAndCarriesNoMessage) {
    test::LogCapture capture;
    backend.reply(470, "name already taken");
    bloc->onRegister(u"demo"_s, u"x"_s, QString());
    ASSERT_TRUE(waitForStates(1));
    EXPECT_EQ(seen, QStringList{u"exception null (470)"_s});
    EXPECT_FALSE(states[0]->error->message().has_value());
    EXPECT_TRUE(capture.contains(u"SEVERE AuthBloc: _postUser: name already taken"_s));
}

TEST_F(AuthBlocTest, LogoutSendsTheTokenAndEmptiesIt) {
    backend.replyJson(200, "\"dG9r\"");
    bloc->onLogin(u"demo"_s, u"demo1234"_s, false);
    // Answers are used in the order they were set: the login takes the 200 and this logout the
    // 205.
    backend.reply(205);
    bloc->onLogout();
    // The login gives busy and authorized, the logout only unauthorized, so three states are the
    // whole sequence.
    ASSERT_TRUE(waitForStates(3));
    EXPECT_EQ(seen.last(), u"unauthorized"_s);
    const AuthState& last = *states.back();
    EXPECT_TRUE(last.isUnauthorized && !last.isBusy && !last.isAuthorized && !last.isException && !last.isRegistered);
    EXPECT_EQ(backend.lastRequest().path(), u"/user/logout"_s);
    // The request still carries the old token, so the unit may empty it only after the logout was
    // accepted.
    EXPECT_EQ(backend.lastRequest().header(u"X-Api-Key"_s), u"dG9r"_s);
    // The optional still holds a value here, since an empty optional would not equal a QString.
    EXPECT_EQ(bloc->token(), QString());
}

TEST_F(AuthBlocTest, RefusedLogoutKeepsTheToken) {
    bloc->onTokenLogin(u"dG9r"_s);
    backend.reply(401);
    bloc->onLogout();
    ASSERT_TRUE(waitForStates(3));
    EXPECT_EQ(seen.last(), u"exception _logout: received status code other than 205 (401)"_s);
    // A refusal must leave the token in place so that later requests can still use it.
    EXPECT_EQ(bloc->token(), u"dG9r"_s);
}

// A failed connection has no HTTP status, so the state carries 0 like a timeout, with the
// network's own message.
TEST_F(AuthBlocTest, LogoutThatCannotReachTheServiceEndsLikeATimeout) {
    bloc->onTokenLogin(u"dG9r"_s);
    backend.failWith(u"Connection refused"_s);
    bloc->onLogout();
    ASSERT_TRUE(waitForStates(3));
    EXPECT_EQ(seen.last(), u"exception Connection refused (0)"_s);
}

TEST_F(AuthBlocTest, AnswerWithAnotherSuccessCodeIsRefused) {
    bloc->onTokenLogin(u"dG9r"_s);
    backend.reply(200);
    bloc->onLogout();
    ASSERT_TRUE(waitForStates(3));
    // Logout accepts 205 only. A 200 is refused too, and the exception reports the status that was
    // received.
    EXPECT_EQ(states.back()->error->statusCode(), 200);
}

struct SlowCall {
    const char* name;
    // A function, so that one test body can run any of the three slow calls.
    std::function<void(AuthBloc&)> start;
    QString message;
    int lateStatus;
    QByteArray lateBody;
    // Expected at the very end, after the timeout was published and the held answer came in.
    std::optional<QString> tokenAfterLateAnswer;
};

class AuthBlocTimeout : public AuthBlocTest, public ::testing::WithParamInterface<SlowCall> {};

TEST_P(AuthBlocTimeout, GivesUpAfterTenSecondsButALateAnswerStillSetsTheToken) {
    const SlowCall& c = GetParam();
    // Starts with a known token, so it shows whether the late answer replaced, emptied or kept it.
    bloc->onTokenLogin(u"b2xk"_s);
    ASSERT_TRUE(waitForStates(2));
    // Only the labels are cleared; states keeps the two earlier entries, so the two lists no
    // longer run in parallel from here.
    seen.clear();

    // Must come before the call starts, so that this request is the one whose answer is held back.
    const auto held = backend.hold();
    c.start(*bloc);
    // The request has to be open before the clock moves, otherwise the time would pass before the
    // call had begun.
    ASSERT_TRUE(QTest::qWaitFor([&] { return held->isWaiting(); }, 2000));
    clock.advance(9999ms);
    QCoreApplication::processEvents(); // delivers whatever that published
    // Counted rather than assumed, because a login has published busy by now while a registration
    // has published nothing.
    const qsizetype before = seen.size();
    EXPECT_FALSE(seen.contains(u"exception "_s + c.message + u" (0)"_s)) << "still inside the limit";

    // 9999 ms plus this one make the full 10000, where the call is given up.
    clock.advance(1ms);
    ASSERT_TRUE(QTest::qWaitFor([&] { return seen.size() > before; }, 3000)) << "the call is still open";
    EXPECT_EQ(seen.last(), u"exception "_s + c.message + u" (0)"_s);

    const qsizetype afterTimeout = seen.size();
    // The timeout ended only the waiting. The answer is still worked through for the token, but
    // must not publish another state.
    held->answer(c.lateStatus, c.lateBody);
    ASSERT_TRUE(test::settled(*bloc));
    EXPECT_EQ(seen.size(), afterTimeout) << "a late answer publishes nothing";
    EXPECT_EQ(bloc->token(), c.tokenAfterLateAnswer);
}

// The late 200 sets bmV1 after a login and the late 205 empties the token after a logout, while a
// registration never touches it and leaves b2xk.
INSTANTIATE_TEST_SUITE_P(
    Cases, AuthBlocTimeout,
    ::testing::Values(SlowCall{"Login", [](AuthBloc& b) { b.onLogin(u"demo"_s, u"demo1234"_s, true); },
                               u"_postToken: connection timed out"_s, 200, "\"bmV1\"", u"bmV1"_s},
                      SlowCall{"Register", [](AuthBloc& b) { b.onRegister(u"neu"_s, u"pw"_s, QString()); },
                               u"_postUser: connection timed out"_s, 204, "", u"b2xk"_s},
                      SlowCall{"Logout", [](AuthBloc& b) { b.onLogout(); }, u"_logout: connection timed out"_s, 205, "",
                               QString()}),
    test::CaseName());

TEST_F(AuthBlocTest, LogoutQueuedDuringALoginWaitsForIt) {
    const auto held = backend.hold();
    bloc->onLogin(u"demo"_s, u"demo1234"_s, false);
    // The login already has the held answer, so this one serves the logout.
    backend.reply(205);
    bloc->onLogout();
    ASSERT_TRUE(QTest::qWaitFor([&] { return held->isWaiting(); }, 2000));
    QCoreApplication::processEvents(); // whatever was queued has run
    // One request means that the second event has not started, even though its answer is ready.
    EXPECT_EQ(backend.sent().size(), 1) << "the logout must not be sent while the login runs";
    held->answer(200, "\"dG9r\"");
    ASSERT_TRUE(waitForStates(3));
    EXPECT_EQ(seen, QStringList({u"busy"_s, u"authorized dG9r persistent=false"_s, u"unauthorized"_s}));
    // This key comes from the login's answer, which shows that the logout request was built only
    // after the login had ended.
    EXPECT_EQ(backend.lastRequest().header(u"X-Api-Key"_s), u"dG9r"_s);
}

TEST_F(AuthBlocTest, ClosedUnitPublishesNothingWhenTheAnswerArrives) {
    const auto held = backend.hold();
    bloc->onLogin(u"demo"_s, u"demo1234"_s, false);
    ASSERT_TRUE(QTest::qWaitFor([&] { return seen.size() == 1; }, 3000));
    // Closed while the login is still open. Neither its answer nor the token login added next may
    // lead to a state.
    bloc->close();
    bloc->onTokenLogin(u"eA=="_s);
    held->answer(200, "\"dG9r\"");
    // Lets the open login finish first, as the check would otherwise pass before anything could
    // have been published.
    ASSERT_TRUE(test::settled(*bloc));
    EXPECT_EQ(seen, QStringList{u"busy"_s});
}

// Every log line and every text form of a whole session, searched for the secrets.
TEST_F(AuthBlocTest, NeitherPasswordNorTokenAppearsInLogsOrTextForms) {
    const QString password = u"Geheim!Passw0rt"_s;
    const QString token = u"U2VjcmV0VG9rZW5WYWx1ZQ=="_s;
    // The encoded credentials give the password away as well, so they are searched for as a third
    // secret.
    const QString basic = QString::fromLatin1((u"demo:"_s + password).toUtf8().toBase64());
    test::LogCapture capture;

    backend.reply(200, '"' + token.toUtf8() + '"');
    bloc->onLogin(u"demo"_s, password, true);
    bloc->onTokenLogin(token);
    backend.reply(470, "taken");
    bloc->onRegister(u"demo"_s, password, u"demo@example.org"_s);
    backend.reply(205);
    bloc->onLogout();
    // Six states: two each from login and token login, one each from registration and logout.
    ASSERT_TRUE(waitForStates(6));

    QStringList texts = capture.lines();
    for (const auto& s : states) {
        texts.append(s->toString());
    }
    // The events' own text forms are added directly, so the search covers them independently of
    // what the unit logs.
    texts.append(Login{u"demo"_s, password, true}.toString());
    texts.append(TokenLogin{token}.toString());
    texts.append(Register{u"demo"_s, password, QString()}.toString());
    for (const auto& sent : backend.sent()) {
        texts.append(sent.request.toString());
    }
    // Makes sure that there is something to search, since the loop below would also pass on an
    // empty log.
    ASSERT_GT(capture.lines().size(), 10);
    for (const QString& text : texts) {
        EXPECT_FALSE(text.contains(password)) << text.toStdString();
        EXPECT_FALSE(text.contains(token)) << text.toStdString();
        EXPECT_FALSE(text.contains(basic)) << text.toStdString();
    }
    // These lines show that the events were really logged, with *** where the secrets stood.
    EXPECT_TRUE(capture.contains(u"FINE AuthBloc: Event: Login {username: demo, password: ***, persistent: true}"_s));
    // The text stops before the closing brace, so contains has to match a part of a line here.
    EXPECT_TRUE(capture.contains(u"FINER AuthBloc: _postToken: {method: POST, path: /user/tokens, query: null"_s));
    EXPECT_TRUE(capture.contains(u"FINER AuthBloc: _postToken: 200"_s));
    EXPECT_TRUE(capture.contains(u"FINE AuthBloc: _logout"_s));
    EXPECT_TRUE(capture.contains(u"FINE AuthBloc: State: {isInit: false, isBusy: false, isAuthorized: true, "
                                 "isUnauthorized: false, isRegistered: false, isException: false, token: ***, "
                                 "persistent: true, username: , error: null}"_s));
}

// Stands outside the fixture, whose unit is constructed before a test body could begin to capture.
// The capture has to come first because the start line is written while the unit is being made.
TEST(AuthBlocStart, LogsItsStartAtInfo) {
    test::LogCapture capture;
    FakeBackend backend;
    auto bloc = makeUnit<AuthBloc>(backend, Clock::system());
    EXPECT_EQ(capture.lines(), QStringList{u"INFO AuthBloc: AuthBloc started"_s});
}

} // namespace
} // namespace quirevo
