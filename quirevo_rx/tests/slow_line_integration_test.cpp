// The account screens against the stand-in print service of the ctest fixture "quirevo_backend",
// behind a proxy that holds back every piece of data a while, as one more hop of a real network
// does: what a loopback connection answers at once arrives in another order here.

#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QNetworkAccessManager>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include "app_settings.h"
#include "auth/auth_bloc.h"
#include "backend_environment.h"
#include "blocs/camera_bloc.h"
#include "blocs/locale_bloc.h"
#include "blocs/theme_bloc.h"
#include "case_name.h"
#include "common/clock.h"
#include "eventually.h"
#include "fake_clock.h"
#include "fake_db_store.h"
#include "fault_proxy.h"
#include "fresh_account.h"
#include "pages/settings/account_dialogs.h"
#include "pages/settings/user_settings_page.h"
#include "platform/plugin_registry.h"
#include "session.h"
#include "session_settled.h"
#include "stand_in_session.h"
#include "test_app_scope.h"
#include "user/user_bloc.h"
#include "widgets/navigator.h"

namespace quirevo {
namespace {

using test::PrintTo;

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

constexpr auto kWait = 30s;
// Per piece of data and direction: a handshake and an answer take a few of them.
constexpr auto kLatency = 40ms;

class SlowLineTest : public test::StandInSession, public test::TestAppScope {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(StandInSession::SetUp());
        proxy = std::make_unique<test::FaultProxy>(QStringView(service().host).split(u':').last().toInt());
        proxy->setLatency(kLatency);
        pointAt(settings, proxy->host());
        session = std::make_unique<Session>(scope, clock);
        ASSERT_TRUE(test::eventually([&] { return session->isStartCheckDone(); }, kWait));

        navigator = new Navigator;
        navigator->push(new QWidget);
        window.setCentralWidget(navigator);
        window.resize(900, 700);
        window.show();
    }
    void TearDown() override {
        delete navigator;
        if (session) {
            test::sessionSettled(session->units(), kWait);
        }
        session.reset();
    }

    // The status with which the service answers a change from `old` with `token`, asked straight:
    // 403 once `old` is no longer the password. Unlike a failed login, it locks nobody out.
    int changeAnswer(const QString& token, const QString& old, const QString& fresh) {
        auto user = makeUnit<UserBloc>(environment());
        user->onStart(token);
        EXPECT_TRUE(test::settled(*user, kWait));
        std::optional<int> status;
        QObject::connect(user.get(), &UserBloc::passwordAnswered, &window,
                         [&status](quint64, const std::optional<ApiException>& refusal) {
                             status = refusal ? refusal->statusCode() : 204;
                         });
        user->onChangePassword(old, fresh);
        EXPECT_TRUE(test::eventually([&] { return status.has_value(); }, kWait));
        return status.value_or(-1);
    }

    std::unique_ptr<test::FaultProxy> proxy;
    QMainWindow window;
    std::unique_ptr<Session> session;
    Navigator* navigator = nullptr;
};

struct PasswordChangeCase {
    const char* name;
    bool rightOldPassword;
};

class PasswordChangeOnASlowLine : public SlowLineTest, public testing::WithParamInterface<PasswordChangeCase> {};

// The change must reach the service before the logout revokes the token it travels with.
TEST_P(PasswordChangeOnASlowLine, ChangesThePasswordBeforeTheLoginEndsOrSaysWhyNot) {
    const QString name = test::uniqueUserName(u"langsam"_s);
    const QString oldPassword = u"Geheim123"_s;
    const QString newPassword = u"Neu-Geheim-456"_s;
    ASSERT_TRUE(test::registerAndLogIn(service(), session->authBloc(), name, oldPassword, kWait));
    UserBloc& user = session->units().user;
    ASSERT_TRUE(test::eventually([&] { return user.state()->isResult && user.isIdle(); }, kWait));

    auto* page = new UserSettingsPage(scope, session->units());
    navigator->push(page);
    page->showPasswordDialog();
    QPointer<ChangePasswordDialog> dialog = window.findChild<ChangePasswordDialog*>();
    ASSERT_NE(dialog, nullptr);
    dialog->findChild<QLineEdit*>(u"oldPassword"_s)
        ->setText(GetParam().rightOldPassword ? oldPassword : u"Falsch-789"_s);
    dialog->findChild<QLineEdit*>(u"newPassword"_s)->setText(newPassword);
    dialog->findChild<QLineEdit*>(u"newPasswordConfirmation"_s)->setText(newPassword);
    // While the passwords are typed the service closes the idle connections of the login: the
    // change and anything sent with it go on new ones, side by side.
    proxy->dropAll();
    dialog->confirm();

    if (GetParam().rightOldPassword) {
        ASSERT_TRUE(test::eventually([&] { return session->authBloc().state()->isUnauthorized; }, kWait))
            << session->authBloc().state()->toString().toStdString();
        const std::optional<QString> token = logIn(name, newPassword);
        ASSERT_TRUE(token) << "the new password counts";
        EXPECT_EQ(changeAnswer(*token, oldPassword, newPassword), 403) << "the old one no longer";
        return;
    }
    ASSERT_TRUE(test::eventually([&] { return dialog && !dialog->isWaiting(); }, kWait));
    const auto* error = dialog->findChild<QLabel*>(u"oldPasswordError"_s);
    EXPECT_EQ(error->text(), u"Das alte Passwort ist falsch"_s);
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_TRUE(session->authBloc().state()->isAuthorized) << "the login stays";
    EXPECT_TRUE(logIn(name, oldPassword)) << "the old password still counts";
}

INSTANTIATE_TEST_SUITE_P(Cases, PasswordChangeOnASlowLine,
                         testing::Values(PasswordChangeCase{"RightOldPassword", true},
                                         PasswordChangeCase{"WrongOldPassword", false}),
                         test::CaseName());

} // namespace
} // namespace quirevo
