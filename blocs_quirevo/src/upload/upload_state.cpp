#include "upload_state.h"

#include "common/text_form.h"

namespace quirevo {

QString UploadState::toString() const {
    std::optional<QString> queue;
    if (value) {
        QStringList items;
        for (const DispatcherTask& task : *value) {
            items.append(task.toString());
        }
        queue = listText(items);
    }
    return TextMap()
        .text(u"queue", queue)
        .text(u"error", errorText())
        .flag(u"isInit", isInit)
        .flag(u"isBusy", isBusy)
        .flag(u"isResult", isResult)
        .flag(u"isException", isException)
        .toString();
}

} // namespace quirevo
