/*
 * Builds the log text, with "null" for a list not loaded.
 */
#include "tokens_state.h"

#include "common/text_form.h"

namespace quirevo {

using namespace Qt::StringLiterals;

QString TokensState::toString() const {
    return resultText(value ? listTextOf(*value) : u"null"_s);
}

} // namespace quirevo
