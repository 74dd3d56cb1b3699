#pragma once

#include "common/logic_unit.h"
#include "models/api_call.h"
#include "tokens_events.h"
#include "tokens_state.h"

namespace quirevo {

// Lists the login tokens of the account (its logged-in devices) and logs them out.
class TokensBloc final : public LogicUnit<TokensEvent, TokensState::Ptr> {
    Q_OBJECT

public:
    explicit TokensBloc(Backend& backend);

    void onStart(const QString& token);
    void onGetTokens();
    void onDeleteToken(qint64 id);
    void onDeleteTokens();

    // Our own app first, then the older desktop client, then browsers; Chrome before Safari
    // because Chrome names "Safari/" too.
    static ClientType _parseClientType(const QString& userAgent);

protected:
    QCoro::Task<> handle(TokensEvent event) override;

private:
    ~TokensBloc() override = default; // see LogicUnitBase

    QCoro::Task<> _getTokens();
    QCoro::Task<> _deleteTokens();
    QCoro::Task<> _deleteToken(qint64 id);

    ApiCaller m_api;
    std::shared_ptr<TokenList> m_tokens; // absent until the first list call
};

} // namespace quirevo
