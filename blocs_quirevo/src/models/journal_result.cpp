/*
 * Prints the credit and the number of transactions, taking an absent list as 0.
 */
#include "journal_result.h"

#include "common/text_form.h"

namespace quirevo {

QString JournalResult::toString() const {
    return TextMap()
        .number(u"credit", credit)
        .number(u"transactions", transactions ? transactions->size() : 0)
        .toString();
}

} // namespace quirevo
