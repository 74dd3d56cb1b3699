/*
 * Builds the log text of the token events: those with data print it as a map, with the login token
 * masked, and those without print just their name.
 */
#include "tokens_events.h"

#include "common/text_form.h"

namespace quirevo {

using namespace Qt::StringLiterals;

QString InitTokens::toString() const {
    return TextMap().masked(u"token", token).toString();
}
QString GetTokens::toString() const {
    return u"GetTokens"_s;
}
QString DeleteTokens::toString() const {
    return u"DeleteTokens"_s;
}
QString DeleteToken::toString() const {
    return TextMap().number(u"id", id).toString();
}

QString toString(const TokensEvent& event) {
    return std::visit([](const auto& e) { return e.toString(); }, event);
}

} // namespace quirevo
