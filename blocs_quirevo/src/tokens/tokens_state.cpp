#include "tokens_state.h"

#include "common/text_form.h"

namespace quirevo {

using namespace Qt::StringLiterals;

QString TokensState::toString() const {
    if (!value) {
        return resultText(u"null"_s);
    }
    QStringList tokens;
    for (const Token& t : *value) {
        tokens.append(t.toString());
    }
    return resultText(listText(tokens));
}

} // namespace quirevo
