/*
 * Renders the journal result as text, or "null" without a value.
 */
#include "journal_state.h"

namespace quirevo {

using namespace Qt::StringLiterals;

QString JournalState::toString() const {
    return resultText(value ? value->toString() : u"null"_s);
}

} // namespace quirevo
