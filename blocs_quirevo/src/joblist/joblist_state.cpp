#include "joblist_state.h"

#include "common/text_form.h"

namespace quirevo {

QString JoblistState::toString() const {
    TextMap map;
    value ? map.number(u"jobs", value->size()) : map.null(u"jobs");
    return map.text(u"error", errorText())
        .flag(u"isInit", isInit)
        .flag(u"isBusy", isBusy)
        .flag(u"isResult", isResult)
        .flag(u"isException", isException)
        .toString();
}

} // namespace quirevo
