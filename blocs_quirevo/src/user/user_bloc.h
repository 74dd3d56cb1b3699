#pragma once

#include <map>

#include "common/logic_unit.h"
#include "models/api_call.h"
#include "user_events.h"
#include "user_state.h"

namespace quirevo {

// The logged-in account: loads it and changes name, e-mail, password and default options.
class UserBloc final : public LogicUnit<UserEvent, UserState::Ptr> {
    Q_OBJECT

public:
    explicit UserBloc(Backend& backend);

    void onStart(const QString& token);
    void onRefresh();
    void onChangeUsername(const QString& name);
    void onChangeEmail(const QString& email);
    // Returns the change's number, which passwordAnswered() names.
    quint64 onChangePassword(const QString& oldPassword, const QString& newPassword);
    void onGetOptions();
    // Returns the change's number, which optionsAnswered() names.
    quint64 onChangeOptions(const JobOptions& options);

signals:
    // How the password change `request` ended: no refusal when the service took it; a refusal
    // with status 0 when the exchange failed without an answer.
    void passwordAnswered(quint64 request, const std::optional<quirevo::ApiException>& refusal);
    // The same for a change of the default options.
    void optionsAnswered(quint64 request, const std::optional<quirevo::ApiException>& refusal);

protected:
    QCoro::Task<> handle(UserEvent event) override;
    bool isRefresh(const UserEvent& event) const override { return std::holds_alternative<RefreshUser>(event); }
    void onStartOver() override;

private:
    ~UserBloc() override = default; // see LogicUnitBase

    ApiRequest request(const QString& method, const QString& path,
                       std::optional<QueryParameters> query = std::nullopt) const;
    User& currentUser();
    enum class Asked { Password, Options };
    quint64 ask(Asked what);
    void answer(quint64 request, const std::optional<ApiException>& refusal);
    QCoro::Task<> dispatch(UserEvent event);

    QCoro::Task<> _getUser();
    // Parameters of these coroutines are values on purpose: a reference could dangle once the
    // coroutine is suspended in its request.
    QCoro::Task<> _putUsername(QString name);
    QCoro::Task<> _putEmail(QString email);
    QCoro::Task<> _putPassword(QString oldPassword, QString newPassword);
    QCoro::Task<> _getOptions();
    QCoro::Task<> _putOptions(JobOptions options);

    ApiCaller m_api;
    std::shared_ptr<User> m_user; // absent until the first load
    quint64 m_lastRequest = 0;
    std::map<quint64, Asked> m_asked; // changes whose screens wait for an answer not given yet
};

} // namespace quirevo
