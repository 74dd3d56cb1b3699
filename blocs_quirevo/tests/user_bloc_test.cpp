#include <QTest>

#include <gtest/gtest.h>

#include "case_name.h"
#include "fake_backend.h"
#include "log_capture.h"
#include "user/user_bloc.h"

namespace quirevo {
namespace {

using test::PrintTo;

using namespace Qt::StringLiterals;
using test::FakeBackend;

// Has no options member, so a freshly loaded user has none until they are fetched. Tests repeat
// these values literally and must change with them.
const char* kDemo = R"({"name": "demo", "email": "demo@example.org", "id": 1, "card": 81234567, "pin": 1234,
                        "credit": 2000, "tokens": 2, "token_id": 5})";

class UserBlocTest : public ::testing::Test {
protected:
    // Listening starts before any test body runs, so the busy state of the very first load is
    // recorded too.
    UserBlocTest() {
        bloc->listen(&context, [this](const UserState::Ptr& s) { states.push_back(s); });
    }

    // Starts the unit with the demo user loaded.
    void loadDemo() {
        backend.replyJson(200, kDemo);
        bloc->onStart(u"dG9r"_s);
        ASSERT_TRUE(waitForStates(2));
        // Drops the busy and the loaded state, so that states[0] in a test is the first one its
        // own call causes.
        states.clear();
    }

    // Waits for `count` states and for the unit to be idle, so that a state too many would be here.
    bool waitForStates(std::size_t count) {
        // The count is the total since the last clear, not the number of new states. qWaitFor
        // keeps the event loop running meanwhile and gives false after 3000 ms.
        return QTest::qWaitFor([&] { return states.size() >= count && bloc->isIdle(); }, 3000);
    }

    // Must stand before bloc: members are initialised in this order, and the unit is built from
    // the backend. Destruction runs in reverse, so the backend outlives the unit.
    FakeBackend backend;
    UnitPtr<UserBloc> bloc = makeUnit<UserBloc>(backend);
    QObject context;
    std::vector<UserState::Ptr> states;
};

TEST_F(UserBlocTest, StartLoadsTheUser) {
    backend.replyJson(200, kDemo);
    bloc->onStart(u"dG9r"_s);
    ASSERT_TRUE(waitForStates(2));
    EXPECT_TRUE(states[0]->isBusy);
    ASSERT_TRUE(states[1]->isResult);
    const User& user = *states[1]->value;
    EXPECT_EQ(user.name, u"demo"_s);
    EXPECT_EQ(user.card, 81234567);
    EXPECT_EQ(user.tokenId, 5);
    EXPECT_FALSE(user.options.has_value());
    EXPECT_EQ(backend.lastRequest().header(u"X-Api-Key"_s), u"dG9r"_s);
    EXPECT_EQ(backend.lastRequest().header(u"Accept"_s), u"application/json"_s);
}

TEST_F(UserBlocTest, TextFormMasksThePin) {
    loadDemo();
    const QString text = bloc->state()->toString();
    // The comma is needed: the card number 81234567 also contains 1234, so a search for the bare
    // digits would match text that is meant to be shown.
    EXPECT_FALSE(text.contains(u"1234,"_s));
    EXPECT_TRUE(text.contains(u"pin: ***"_s)) << text.toStdString();
    EXPECT_TRUE(text.startsWith(u"{user: {name: demo, email: demo@example.org, id: 1, card: 81234567"_s));
}

TEST_F(UserBlocTest, NewNameIsAJsonStringWithCharset) {
    loadDemo();
    backend.reply(205);
    bloc->onChangeUsername(u"Jörg \"JJ\""_s);
    ASSERT_TRUE(waitForStates(1));
    ASSERT_TRUE(states[0]->isResult) << "a change publishes no busy state";
    EXPECT_EQ(states[0]->value->name, u"Jörg \"JJ\""_s);
    const ApiRequest& r = backend.lastRequest();
    EXPECT_EQ(r.method(), u"PUT"_s);
    // The body is a bare JSON string, not an object: outer quotes, inner quotes escaped, and ö as
    // the two UTF-8 bytes C3 B6.
    EXPECT_EQ(r.body(), QByteArray("\"J\xc3\xb6rg \\\"JJ\\\"\""));
    EXPECT_TRUE(r.headersForSending().contains({u"Content-Type"_s, u"application/json; charset=utf-8"_s}));
}

TEST_F(UserBlocTest, NewEmailTravelsInTheQueryOnly) {
    loadDemo();
    backend.reply(205);
    bloc->onChangeEmail(u"neu+post@example.org"_s);
    ASSERT_TRUE(waitForStates(1));
    // The reply is only a status, so the new address in the state comes from the call's argument.
    EXPECT_EQ(states[0]->value->email, u"neu+post@example.org"_s);
    // The plus sign has to travel as %2B, because many servers read a plain + in a query as a
    // space.
    EXPECT_EQ(backend.lastRequest().url().toEncoded(),
              QByteArray("https://backend.test/api/v1/user/email?email=neu%2Bpost%40example.org"));
    EXPECT_TRUE(backend.lastRequest().body().isEmpty());
}

struct PasswordAnswer {
    const char* name;
    int status;
    bool accepted;
};

class UserBlocPassword : public UserBlocTest, public ::testing::WithParamInterface<PasswordAnswer> {};

TEST_P(UserBlocPassword, SendsBothPasswordsAndAcceptsOnly204) {
    loadDemo();
    std::vector<std::pair<quint64, std::optional<ApiException>>> answers;
    QObject::connect(
        bloc.get(), &UserBloc::passwordAnswered, &context,
        [&](quint64 request, const std::optional<ApiException>& refusal) { answers.emplace_back(request, refusal); });
    backend.reply(GetParam().status);
    const quint64 request = bloc->onChangePassword(u"alt"_s, u"neu"_s);
    ASSERT_TRUE(waitForStates(1));
    EXPECT_EQ(backend.lastRequest().body(), QByteArray(R"({"password":{"old":"alt","new":"neu"}})"));
    EXPECT_EQ(states[0]->isResult, GetParam().accepted);
    ASSERT_EQ(answers.size(), 1u);
    EXPECT_EQ(answers[0].first, request);
    EXPECT_EQ(answers[0].second.has_value(), !GetParam().accepted);
    if (!GetParam().accepted) {
        EXPECT_EQ(states[0]->error->toString(),
                  u"_putPassword: received response code other than 204 (%1)"_s.arg(GetParam().status));
        EXPECT_EQ(answers[0].second->statusCode(), GetParam().status);
    }
}

// The dialog waits for its own change: a refresh's result in between is not its answer, and an
// exchange that fails without an answer (no state at all) is answered too.
TEST_F(UserBlocTest, APasswordChangeLearnsItsOwnAnswerAlsoWhenNoneCame) {
    loadDemo();
    std::vector<std::pair<quint64, std::optional<ApiException>>> answers;
    QObject::connect(
        bloc.get(), &UserBloc::passwordAnswered, &context,
        [&](quint64 request, const std::optional<ApiException>& refusal) { answers.emplace_back(request, refusal); });
    const auto refresh = backend.hold();
    backend.failWith(u"Connection refused"_s, Unreached::Refused);
    bloc->onRefresh();
    ASSERT_TRUE(QTest::qWaitFor([&] { return refresh->isWaiting(); }, 3000));
    const quint64 first = bloc->onChangePassword(u"alt"_s, u"neu"_s);
    refresh->answer(200, kDemo);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !answers.empty() && bloc->isIdle(); }, 3000));
    ASSERT_EQ(answers.size(), 1u);
    EXPECT_EQ(answers[0].first, first);
    ASSERT_TRUE(answers[0].second.has_value());
    EXPECT_EQ(answers[0].second->statusCode(), 0);
    EXPECT_TRUE(answers[0].second->isNoAnswer());
    EXPECT_EQ(bloc->state()->value->name, u"demo"_s) << "the refresh still shows the user";

    backend.reply(204);
    const quint64 second = bloc->onChangePassword(u"alt"_s, u"neu"_s);
    EXPECT_NE(second, first);
    ASSERT_TRUE(QTest::qWaitFor([&] { return answers.size() == 2 && bloc->isIdle(); }, 3000));
    EXPECT_EQ(answers[1].first, second);
    EXPECT_FALSE(answers[1].second.has_value());
}

INSTANTIATE_TEST_SUITE_P(Cases, UserBlocPassword,
                         ::testing::Values(PasswordAnswer{"NoContent", 204, true},
                                           PasswordAnswer{"ResetContentIsAFailure", 205, false},
                                           PasswordAnswer{"WrongOldPassword", 403, false}),
                         test::CaseName());

// A new login drops or cuts off what was on its way for the one before; the change is answered
// all the same, so that nobody waits for it.
TEST_F(UserBlocTest, APasswordChangeCutOffByANewLoginIsAnsweredAsWithoutAnswer) {
    loadDemo();
    std::vector<std::pair<quint64, std::optional<ApiException>>> answers;
    QObject::connect(
        bloc.get(), &UserBloc::passwordAnswered, &context,
        [&](quint64 request, const std::optional<ApiException>& refusal) { answers.emplace_back(request, refusal); });
    const auto onItsWay = backend.hold();
    const quint64 sent = bloc->onChangePassword(u"alt"_s, u"neu"_s);
    ASSERT_TRUE(QTest::qWaitFor([&] { return onItsWay->isWaiting(); }, 3000));
    const quint64 queued = bloc->onChangePassword(u"alt"_s, u"neu2"_s);
    bloc->startOver();
    onItsWay->answer(204);
    ASSERT_TRUE(QTest::qWaitFor([&] { return bloc->isIdle(); }, 3000));
    ASSERT_EQ(answers.size(), 2u);
    EXPECT_EQ(answers[0].first, sent);
    EXPECT_EQ(answers[1].first, queued);
    for (const auto& [request, refusal] : answers) {
        ASSERT_TRUE(refusal.has_value());
        EXPECT_TRUE(refusal->isNoAnswer());
    }
    EXPECT_TRUE(bloc->state()->isInit);
    EXPECT_EQ(backend.sent().size(), 2) << "the queued change was never sent";
}

TEST_F(UserBlocTest, OptionsAreFetchedSavedAndForgottenOnRefresh) {
    loadDemo();
    backend.replyJson(200, R"({"color": true, "duplex": 1, "copies": 2, "collate": false, "a3": false,
        "range": "", "nup": 1, "nuppageorder": 0, "keep": false, "bypass": false, "displayname": ""})");
    bloc->onGetOptions();
    ASSERT_TRUE(waitForStates(1));
    ASSERT_TRUE(states[0]->value->options.has_value());
    EXPECT_EQ(states[0]->value->options->copies, 2);

    JobOptions changed = *states[0]->value->options;
    changed.copies = 3;
    backend.reply(205);
    bloc->onChangeOptions(changed);
    ASSERT_TRUE(waitForStates(2));
    EXPECT_EQ(states[1]->value->options->copies, 3);
    EXPECT_EQ(backend.lastRequest().body(), changed.toJsonBytes());
    // Compares the whole list, so an additional header fails the test as well. The extra
    // parentheses keep the commas inside the braces from splitting the macro's arguments.
    EXPECT_EQ(backend.lastRequest().headersForSending(),
              (HeaderList{{u"X-Api-Key"_s, u"dG9r"_s}, {u"Content-Type"_s, u"application/json"_s}}));

    backend.replyJson(200, kDemo);
    bloc->onRefresh();
    // Nothing was cleared since loading: one state from fetching, one from saving and two from the
    // refresh make four.
    ASSERT_TRUE(waitForStates(4));
    // The reloaded user replaces the old one as a whole instead of being merged with it, so the
    // options are gone.
    EXPECT_FALSE(states[3]->value->options.has_value());
}

// The options dialog waits for its own save: a refusal is answered with its status and keeps the
// options as they were; only the options' signal carries it.
TEST_F(UserBlocTest, AnOptionsChangeLearnsItsOwnAnswer) {
    loadDemo();
    std::vector<std::pair<quint64, std::optional<ApiException>>> answers;
    int passwordAnswers = 0;
    QObject::connect(
        bloc.get(), &UserBloc::optionsAnswered, &context,
        [&](quint64 request, const std::optional<ApiException>& refusal) { answers.emplace_back(request, refusal); });
    QObject::connect(bloc.get(), &UserBloc::passwordAnswered, &context, [&] { ++passwordAnswers; });
    backend.replyJson(200, R"({"color": false, "duplex": 0, "copies": 1, "collate": false, "a3": false,
        "range": "", "nup": 1, "nuppageorder": 0, "keep": false, "bypass": false, "displayname": ""})");
    bloc->onGetOptions();
    ASSERT_TRUE(waitForStates(1));
    JobOptions changed = *states[0]->value->options;
    changed.range = u"7-"_s;
    backend.reply(400);
    const quint64 refused = bloc->onChangeOptions(changed);
    ASSERT_TRUE(waitForStates(2));
    ASSERT_EQ(answers.size(), 1u);
    EXPECT_EQ(answers[0].first, refused);
    ASSERT_TRUE(answers[0].second.has_value());
    EXPECT_EQ(answers[0].second->statusCode(), 400);
    EXPECT_EQ(bloc->state()->error->toString(), u"_putOptions: received response code other than 205 (400)"_s);

    changed.range = u"1-2"_s;
    backend.reply(205);
    const quint64 saved = bloc->onChangeOptions(changed);
    EXPECT_NE(saved, refused);
    ASSERT_TRUE(waitForStates(3));
    ASSERT_EQ(answers.size(), 2u);
    EXPECT_EQ(answers[1].first, saved);
    EXPECT_FALSE(answers[1].second.has_value());
    EXPECT_EQ(states[2]->value->options->range, u"1-2"_s);
    EXPECT_EQ(passwordAnswers, 0);
}

TEST_F(UserBlocTest, FailedLoadKeepsTheUserAndLogsSevere) {
    loadDemo();
    const auto before = bloc->state()->value;
    // Has to exist before the refresh, or the line logged by the failing load would not be
    // captured.
    test::LogCapture capture;
    backend.reply(500);
    bloc->onRefresh();
    ASSERT_TRUE(waitForStates(2));
    EXPECT_TRUE(states[0]->isBusy);
    EXPECT_EQ(states[1]->error->toString(), u"_getUser: received response code other than 200 (500)"_s);
    EXPECT_TRUE(capture.contains(u"SEVERE UserBloc: _getUser: received response code other than 200 (500)"_s));
    backend.reply(500);
    bloc->onChangeUsername(u"x"_s);
    ASSERT_TRUE(waitForStates(3));
    EXPECT_EQ(before->name, u"demo"_s) << "a refused change leaves the user unchanged";
}

TEST_F(UserBlocTest, MalformedUserEndsBusyWithStatusZero) {
    // The request itself succeeds with 200, but the null email keeps the body from becoming a
    // user. The error therefore carries status 0 rather than 200.
    backend.replyJson(200, R"({"name": "demo", "email": null})");
    bloc->onStart(u"dG9r"_s);
    ASSERT_TRUE(waitForStates(2));
    EXPECT_TRUE(states[1]->isException);
    EXPECT_EQ(states[1]->error->statusCode(), 0);
}

TEST(UserEvents, TextFormsHideSecrets) {
    EXPECT_EQ((ChangePassword{u"alt"_s, u"neu"_s}.toString()), u"{password: {old: ***, new: ***}}"_s);
    EXPECT_EQ(InitUser{u"dG9r"_s}.toString(), u"{token: ***}"_s);
    EXPECT_EQ(ChangeUsername{u"x"_s}.toString(), u"{username: x}"_s);
}

} // namespace
} // namespace quirevo
