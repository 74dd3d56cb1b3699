// Account units against the stand-in print service of the ctest fixture "quirevo_backend".

#include <QTest>

#include <gtest/gtest.h>

#include "auth/auth_bloc.h"
#include "common/clock.h"
#include "journal/journal_bloc.h"
#include "stand_in_session.h"
#include "tokens/tokens_bloc.h"
#include "user/user_bloc.h"

namespace quirevo {
namespace {

using namespace Qt::StringLiterals;

constexpr int kWaitMs = 20000;

// Runs `action` and waits for the unit's next state that is not busy.
template <typename Unit>
auto settle(Unit& unit, const std::function<void()>& action) {
    // The old state is usually not busy either, so without this comparison the wait could end at
    // once on the result of an earlier action.
    const auto before = unit.state();
    action();
    const bool arrived = QTest::qWaitFor([&] { return unit.state() != before && !unit.state()->isBusy; }, kWaitMs);
    // An ASSERT needs a function that returns void. After a timeout the caller gets whatever state
    // the unit has then, so callers check the state they receive.
    EXPECT_TRUE(arrived) << "no state in time";
    return unit.state();
}

// Every test works on an account of its own, registered on the shared service.
class AccountIntegrationTest : public test::StandInSession {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(StandInSession::SetUp());
        name = test::uniqueUserName(u"konto"_s);
        ASSERT_TRUE(registerAccount(name, password));
        token = login();
        ASSERT_FALSE(token.isEmpty());
    }

    QString login() {
        const auto turn = service().loginTurn();
        auto auth = makeUnit<AuthBloc>(environment(), Clock::system());
        const auto state = settle(*auth, [&] { auth->onLogin(name, password, false); });
        EXPECT_TRUE(state->isAuthorized) << state->toString().toStdString();
        return state->token.value_or(QString());
    }

    const QString password = u"Geheim123"_s;
    QString name;
    QString token;
};

TEST_F(AccountIntegrationTest, UserIsLoadedAndChanged) {
    auto user = makeUnit<UserBloc>(environment());
    auto state = settle(*user, [&] { user->onStart(token); });
    ASSERT_TRUE(state->isResult) << state->toString().toStdString();
    EXPECT_EQ(state->value->name, name);
    EXPECT_EQ(state->value->credit, 0);

    state = settle(*user, [&] { user->onChangeEmail(u"neu+test@example.org"_s); });
    ASSERT_TRUE(state->isResult) << state->toString().toStdString();
    state = settle(*user, [&] { user->onGetOptions(); });
    ASSERT_TRUE(state->isResult && state->value->options) << state->toString().toStdString();
    JobOptions options = *state->value->options;
    options.copies = 3;
    options.duplex = 1;
    state = settle(*user, [&] { user->onChangeOptions(options); });
    ASSERT_TRUE(state->isResult) << state->toString().toStdString();

    state = settle(*user, [&] { user->onRefresh(); });
    EXPECT_EQ(state->value->email, u"neu+test@example.org"_s);
    EXPECT_FALSE(state->value->options.has_value());
    state = settle(*user, [&] { user->onGetOptions(); });
    ASSERT_TRUE(state->value->options);
    EXPECT_EQ(state->value->options->copies, 3);
    EXPECT_EQ(state->value->options->duplex, 1);

    state = settle(*user, [&] { user->onChangePassword(u"falsch"_s, u"Neu12345"_s); });
    EXPECT_TRUE(state->isException) << "a wrong old password is refused";
}

TEST_F(AccountIntegrationTest, AnotherDeviceIsListedAndLoggedOut) {
    const QString otherDevice = login();
    auto tokens = makeUnit<TokensBloc>(environment());
    settle(*tokens, [&] { tokens->onStart(token); });
    auto state = settle(*tokens, [&] { tokens->onGetTokens(); });
    ASSERT_TRUE(state->isResult) << state->toString().toStdString();
    ASSERT_EQ(state->value->size(), 2);
    for (const Token& t : *state->value) {
        EXPECT_EQ(t.clientType, ClientType::native) << t.userAgent.toStdString();
        EXPECT_GT(t.created.date().year(), 2020);
    }

    auto me = makeUnit<UserBloc>(environment());
    const qint64 myTokenId = settle(*me, [&] { me->onStart(token); })->value->tokenId;
    const auto other =
        std::find_if(state->value->begin(), state->value->end(), [&](const Token& t) { return t.id != myTokenId; });
    ASSERT_NE(other, state->value->end());
    state = settle(*tokens, [&] { tokens->onDeleteToken(other->id); });
    ASSERT_TRUE(state->isResult) << state->toString().toStdString();
    EXPECT_EQ(state->value->size(), 1);

    auto loggedOut = makeUnit<UserBloc>(environment());
    const auto refused = settle(*loggedOut, [&] { loggedOut->onStart(otherDevice); });
    ASSERT_TRUE(refused->isException);
    EXPECT_EQ(refused->error->statusCode(), 401);
}

TEST_F(AccountIntegrationTest, MintedCodeTopsUpTheCreditOnce) {
    auto journal = makeUnit<JournalBloc>(environment());
    auto state = settle(*journal, [&] { journal->onStart(token); });
    ASSERT_TRUE(state->isResult) << state->toString().toStdString();
    const qint64 before = state->value->credit;

    const QString code = service().mintTopUpCode(750);
    ASSERT_EQ(code.size(), 20);
    state = settle(*journal, [&] { journal->onAddTransaction(u'"' + code + u'"'); });
    ASSERT_TRUE(state->isResult) << state->toString().toStdString();
    EXPECT_EQ(state->value->credit, before + 750);
    ASSERT_FALSE(state->value->transactions->isEmpty());
    EXPECT_EQ(state->value->transactions->first().value, 750);
    EXPECT_TRUE(journal->csvJournal().startsWith(u"7.50,"_s)) << journal->csvJournal().toStdString();

    state = settle(*journal, [&] { journal->onAddTransaction(u'"' + code + u'"'); });
    ASSERT_TRUE(state->isException);
    EXPECT_EQ(state->error->statusCode(), 400) << "a used code is refused";
}

TEST_F(AccountIntegrationTest, LogoutEndsTheToken) {
    auto auth = makeUnit<AuthBloc>(environment(), Clock::system());
    settle(*auth, [&] { auth->onTokenLogin(token); });
    EXPECT_TRUE(settle(*auth, [&] { auth->onLogout(); })->isUnauthorized);
    auto journal = makeUnit<JournalBloc>(environment());
    const auto state = settle(*journal, [&] { journal->onStart(token); });
    ASSERT_TRUE(state->isException);
    EXPECT_EQ(state->error->statusCode(), 401);
}

} // namespace
} // namespace quirevo
