#include "preview_state.h"

#include "common/text_form.h"

namespace quirevo {

QString PreviewState::toString() const {
    std::optional<QString> sets;
    if (value) {
        QStringList items;
        for (const PreviewSet& set : *value) {
            items.append(set.toString());
        }
        sets = listText(items);
    }
    return TextMap()
        .text(u"previewSets", sets)
        .text(u"error", errorText())
        .flag(u"isInit", isInit)
        .flag(u"isBusy", isBusy)
        .flag(u"isResult", isResult)
        .flag(u"isException", isException)
        .toString();
}

} // namespace quirevo
