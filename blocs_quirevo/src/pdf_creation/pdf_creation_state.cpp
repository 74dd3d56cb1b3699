/*
 * Describes a state by its flags, the size of the PDF in bytes rather than its contents, or null
 * without one, and the error text.
 */
#include "pdf_creation_state.h"

#include "common/text_form.h"

namespace quirevo {

using namespace Qt::StringLiterals;

QString PdfCreationState::toString() const {
    TextMap map;
    map.flag(u"isInit", isInit).flag(u"isBusy", isBusy).flag(u"isResult", isResult).flag(u"isException", isException);
    if (value) {
        map.number(u"pdf", value->size());
    } else {
        map.null(u"pdf");
    }
    return map.text(u"error", errorText()).toString();
}

} // namespace quirevo
