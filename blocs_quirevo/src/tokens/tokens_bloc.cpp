#include "tokens_bloc.h"

#include <nlohmann/json.hpp>

#include "common/json_text.h"
#include "models/backend.h"
#include "models/json_fields.h"

namespace quirevo {

using namespace Qt::StringLiterals;

TokensBloc::TokensBloc(Backend& backend)
    : LogicUnit(u"TokensBloc"_s, TokensState::init(),
                {.event = UnitLog::Event::Prefixed,
                 .transition = UnitLog::Transition::State,
                 .transitionLevel = LogLevel::Finer})
    , m_api(backend, log(), this) {
    logStarted(LogLevel::Fine);
}

void TokensBloc::onStart(const QString& token) {
    add(InitTokens{token});
}
void TokensBloc::onGetTokens() {
    add(GetTokens{});
}
void TokensBloc::onDeleteToken(qint64 id) {
    add(DeleteToken{id});
}
void TokensBloc::onDeleteTokens() {
    add(DeleteTokens{});
}

ClientType TokensBloc::_parseClientType(const QString& userAgent) {
    if (userAgent.contains(kUserAgentMarker)) {
        return ClientType::native;
    }
    if (userAgent.contains(u"OrbelQuirevo"_s)) {
        return ClientType::electron;
    }
    if (userAgent.contains(u"Chrome/"_s)) {
        return ClientType::chrome;
    }
    // Both marks are needed; "like Gecko", which other browsers send, has no slash and does not
    // match.
    if (userAgent.contains(u"Firefox/"_s) && userAgent.contains(u"Gecko/"_s)) {
        return ClientType::firefox;
    }
    if (userAgent.contains(u"Safari/"_s)) {
        return ClientType::safari;
    }
    if (userAgent.contains(u"curl/"_s)) {
        return ClientType::curl;
    }
    return ClientType::unknown;
}

QCoro::Task<> TokensBloc::handle(TokensEvent event) {
    // Published for InitTokens too, which is why that branch publishes init again before it
    // returns: otherwise the unit would stay busy.
    publish(TokensState::busy());
    try {
        if (auto* init = std::get_if<InitTokens>(&event)) {
            m_api.setToken(init->token);
            publish(TokensState::init());
            co_return;
        }
        if (std::holds_alternative<GetTokens>(event)) {
            co_await _getTokens();
        } else if (auto* one = std::get_if<DeleteToken>(&event)) {
            co_await _deleteToken(one->id);
        } else {
            co_await _deleteTokens();
            // The backend decides which tokens remain, so the list is fetched instead of being
            // emptied here.
            co_await _getTokens();
        }
        publish(TokensState::result(m_tokens));
    } catch (const ApiException& e) {
        publish(TokensState::exception(e));
    }
}

QCoro::Task<> TokensBloc::_getTokens() {
    ApiRequest r = m_api.request(u"GET"_s, u"/user/tokens"_s);
    r.setHeader(u"Accept"_s, u"application/json"_s);
    const ApiResponse response = co_await m_api.send(std::move(r), {.name = u"_getTokens"_s,
                                                                    .success = {200},
                                                                    .refusal = u"status code other than 200 received"_s,
                                                                    .answerText = AnswerText::StatusOnRequest});
    // The check avoids building the masked text when the level is off.
    if (log().isLoggable(LogLevel::Finest)) {
        log().finest(u"_getTokens: raw response "_s + m_api.masked(response.text()));
    }
    const nlohmann::json decoded = json::parse(response.bytes());
    if (log().isLoggable(LogLevel::Finest)) {
        // Read again in the backend's key order, which the reader's map does not keep.
        const QByteArray& bytes = response.bytes();
        log().finest(u"_getTokens: decoded json: "_s +
                     m_api.masked(jsonText(nlohmann::ordered_json::parse(bytes.cbegin(), bytes.cend()))));
    }
    // Filled completely before it replaces m_tokens: if an element cannot be read and throws, the
    // old list stays, and lists already published are not changed.
    auto tokens = std::make_shared<TokenList>();
    for (const auto& element : json::array(decoded)) {
        Token token = Token::fromMap(element);
        log().finest(u"_getTokens: parsed Token object "_s + token.toString());
        // The client type is derived from the user agent, not read from the answer; the log line
        // above is written before it is set.
        token.clientType = _parseClientType(token.userAgent);
        tokens->append(std::move(token));
    }
    m_tokens = std::move(tokens);
}

QCoro::Task<> TokensBloc::_deleteTokens() {
    co_await m_api.send(
        m_api.request(u"DELETE"_s, u"/user/tokens"_s),
        {.name = u"_deleteTokens"_s, .success = {205}, .refusal = u"status code other than 205 received"_s});
}

QCoro::Task<> TokensBloc::_deleteToken(qint64 id) {
    co_await m_api.send(
        m_api.request(u"DELETE"_s, u"/user/tokens/"_s + QString::number(id)),
        {.name = u"_deleteToken"_s, .success = {205}, .refusal = u"status code other than 205 received"_s});
    if (!m_tokens) {
        throw std::logic_error("no token list loaded yet");
    }
    // Runs only after the backend has answered 205. An id that is not in the list removes nothing.
    replaceWithCopy(m_tokens).removeIf([id](const Token& t) { return t.id == id; });
}

} // namespace quirevo
