#include "user_state.h"

#include "common/text_form.h"

namespace quirevo {

using namespace Qt::StringLiterals;

QString UserState::toString() const {
    return TextMap()
        .text(u"user", value ? value->toString() : u"null"_s)
        .text(u"error", errorText())
        .flag(u"isInit", isInit)
        .flag(u"isBusy", isBusy)
        .flag(u"isResult", isResult)
        .flag(u"isException", isException)
        .toString();
}

} // namespace quirevo
