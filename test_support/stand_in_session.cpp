#include "stand_in_session.h"

#include <chrono>

#include "app_settings.h"
#include "auth/auth_bloc.h"
#include "common/clock.h"
#include "eventually.h"
#include "fresh_account.h"

namespace quirevo::test {

using namespace std::chrono_literals;

namespace {

// An answer of the service takes milliseconds; on a busy machine with sanitizers, seconds.
constexpr auto kAnswerLimit = 30s;

} // namespace

void StandInSession::SetUp() {
    m_service = StandInService::locate();
    // Without the service every test here would pass without testing anything.
    ASSERT_TRUE(m_service) << "the stand-in service is not running (ctest fixture quirevo_backend)";
    m_client = std::make_unique<QNetworkAccessManager>();
    m_environment = std::make_unique<BackendEnvironment>(*m_client, optionsVia());
}

BackendEnvironment::Options StandInSession::optionsVia(const QString& host) const {
    return {.host = host.isEmpty() ? m_service->host : host, .caFile = m_service->caFile};
}

void StandInSession::pointAt(AppSettings& settings, const QString& host) const {
    settings.backendHost = host.isEmpty() ? m_service->host : host;
    settings.webHost = settings.backendHost;
    settings.caFile = m_service->caFile;
}

::testing::AssertionResult StandInSession::registerAccount(const QString& name, const QString& password) const {
    auto auth = makeUnit<AuthBloc>(*m_environment, Clock::system());
    auth->onRegister(name, password, QString());
    if (!settled(*auth, kAnswerLimit) || !auth->state()->isRegistered) {
        return ::testing::AssertionFailure()
               << "registering " << name.toStdString() << " failed: " << auth->state()->toString().toStdString();
    }
    return ::testing::AssertionSuccess();
}

std::optional<QString> StandInSession::logIn(const QString& name, const QString& password) const {
    const auto turn = m_service->loginTurn();
    if (!turn) {
        return std::nullopt;
    }
    auto auth = makeUnit<AuthBloc>(*m_environment, Clock::system());
    auth->onLogin(name, password, false);
    EXPECT_TRUE(settled(*auth, kAnswerLimit));
    return auth->state()->isAuthorized ? auth->state()->token : std::nullopt;
}

StandInSession::Account StandInSession::freshAccount(const QString& stem, const QString& password) const {
    Account account{uniqueUserName(stem), password, {}};
    auto auth = makeUnit<AuthBloc>(*m_environment, Clock::system());
    const auto done = registerAndLogIn(*m_service, *auth, account.name, password, kAnswerLimit);
    EXPECT_TRUE(done);
    if (done) {
        account.token = auth->state()->token.value_or(QString());
    }
    return account;
}

} // namespace quirevo::test
