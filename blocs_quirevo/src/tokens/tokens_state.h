/*
 * Defines the tokens unit's state, whose value is the list of tokens.
 */
#pragma once

#include <QList>

#include "common/common_state.h"
#include "models/token.h"

namespace quirevo {

using TokenList = QList<Token>;

class TokensState final : public StandardStates<TokensState, TokenList> {
public:
    QString toString() const override;
};

} // namespace quirevo
