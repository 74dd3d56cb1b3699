/*
 * Text forms of the fields that the unit states share, for derived states to reuse or extend.
 */
#include "common_state.h"

#include "text_form.h"

namespace quirevo {

using namespace Qt::StringLiterals;

// A missing error becomes the word "null", so the entry still has a value.
QString CommonState::errorText() const {
    return error ? error->toString() : u"null"_s;
}

// Takes the value already turned into text, as this class does not know its type.
QString CommonState::resultText(const QString& valueText) const {
    return TextMap()
        .text(u"value", valueText)
        .text(u"error", errorText())
        .flag(u"isInit", isInit)
        .flag(u"isBusy", isBusy)
        .flag(u"isException", isException)
        .toString();
}

QString CommonState::toString() const {
    return TextMap()
        .text(u"error", errorText())
        .flag(u"isInit", isInit)
        .flag(u"isBusy", isBusy)
        .flag(u"isException", isException)
        .toString();
}

} // namespace quirevo
