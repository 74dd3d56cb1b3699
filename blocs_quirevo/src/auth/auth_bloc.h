#pragma once

#include <chrono>

#include "auth_events.h"
#include "auth_state.h"
#include "common/logic_unit.h"
#include "models/api_call.h"

namespace quirevo {

class Clock;

// Logs the user in and out and registers new users. Its token is the key to every other call.
class AuthBloc final : public LogicUnit<AuthEvent, AuthState::Ptr> {
    Q_OBJECT

public:
    // Login, registration and logout each give up after this long with status 0.
    static constexpr std::chrono::seconds kCallLimit{10};

    explicit AuthBloc(Backend& backend, Clock& clock);

    void onLogin(const QString& username, const QString& password, bool persistent);
    void onTokenLogin(const QString& token);
    void onRegister(const QString& username, const QString& password, const QString& email);
    void onLogout();

    // The current login token: absent before the first login, empty after a logout.
    const std::optional<QString>& token() const { return m_api.token(); }

protected:
    QCoro::Task<> handle(AuthEvent event) override;

private:
    ~AuthBloc() override = default; // see LogicUnitBase

    QCoro::Task<> login(Login event);
    QCoro::Task<> tokenLogin(TokenLogin event);
    QCoro::Task<> registerUser(Register event);
    QCoro::Task<> logout();

    QCoro::Task<QString> _postToken(Login event);
    QCoro::Task<int> _postUser(QString username, QString password, QString email);
    QCoro::Task<int> _logout();

    ApiCaller m_api;
    Clock& m_clock;
};

} // namespace quirevo
