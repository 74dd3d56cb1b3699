/*
 * Defines the requests the tokens unit can queue, joined in one variant.
 */
#pragma once

#include <QString>
#include <variant>

namespace quirevo {

struct InitTokens {
    QString token;
    // The token is masked.
    QString toString() const;
};
struct GetTokens {
    QString toString() const;
};
struct DeleteTokens {
    QString toString() const;
};
struct DeleteToken {
    // Identifies the one login token to delete.
    qint64 id = 0;
    QString toString() const;
};

using TokensEvent = std::variant<InitTokens, GetTokens, DeleteTokens, DeleteToken>;

QString toString(const TokensEvent& event);

} // namespace quirevo
