/*
 * Fills the account from JSON and prints it as JSON or text. The readers throw at the first key
 * that is missing or of another kind, so no partly filled User is returned.
 */
#include "user.h"

#include "common/text_form.h"
#include "json_fields.h"

namespace quirevo {

User User::fromMap(const nlohmann::json& map) {
    // `options` is not read from this object and stays empty here.
    User u;
    u.name = json::text(map, "name");
    u.email = json::text(map, "email");
    u.id = json::integer(map, "id");
    u.card = json::integer(map, "card");
    u.pin = json::integer(map, "pin");
    u.credit = json::integer(map, "credit");
    u.tokens = json::integer(map, "tokens");
    u.tokenId = json::integer(map, "token_id");
    return u;
}

nlohmann::ordered_json User::toMap() const {
    // `options` is left out, and the token id is written as "tokenId" where fromMap() reads
    // "token_id".
    return {{"name", name.toStdString()},
            {"email", email.toStdString()},
            {"id", id},
            {"card", card},
            {"pin", pin},
            {"credit", credit},
            {"tokens", tokens},
            {"tokenId", tokenId}};
}

QString User::toString() const {
    return TextMap()
        .text(u"name", name)
        .text(u"email", email)
        .number(u"id", id)
        .number(u"card", card)
        .masked(u"pin", QString::number(pin))
        .number(u"credit", credit)
        .number(u"tokens", tokens)
        .number(u"tokenId", tokenId)
        .toString();
}

} // namespace quirevo
