#pragma once

#include "common/logic_unit.h"
#include "user_events.h"
#include "user_state.h"

namespace quirevo {

class Backend;
class ApiRequest;

// The logged-in account: loads it and changes name, e-mail, password and default options.
class UserBloc final : public LogicUnit<UserEvent, UserState::Ptr> {
    Q_OBJECT

public:
    explicit UserBloc(Backend& backend);

    void onStart(const QString& token);
    void onRefresh();
    void onChangeUsername(const QString& name);
    void onChangeEmail(const QString& email);
    void onChangePassword(const QString& oldPassword, const QString& newPassword);
    void onGetOptions();
    void onChangeOptions(const JobOptions& options);

protected:
    QCoro::Task<> handle(UserEvent event) override;
    void onTransition(const UserState::Ptr& current, const UserEvent& event, const UserState::Ptr& next) override;

private:
    ~UserBloc() override = default; // see LogicUnitBase

    ApiRequest request(const QString& method, const QString& path,
                       std::optional<QList<std::pair<QString, QString>>> query = std::nullopt) const;
    User& currentUser();
    QCoro::Task<> dispatch(UserEvent event);

    QCoro::Task<> _getUser();
    QCoro::Task<> _putUsername(QString name);
    QCoro::Task<> _putEmail(QString email);
    QCoro::Task<> _putPassword(QString oldPassword, QString newPassword);
    QCoro::Task<> _getOptions();
    QCoro::Task<> _putOptions(JobOptions options);

    Backend& m_backend;
    std::optional<QString> m_token;
    std::shared_ptr<User> m_user; // absent until the first load
};

} // namespace quirevo
