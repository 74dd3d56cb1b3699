/*
 * Builds the log text of the preview events. The time is passed in because a job's text contains
 * an estimate that depends on it; InitPreviews ignores it.
 */
#include "preview_events.h"

#include "common/text_form.h"

namespace quirevo {

QString InitPreviews::toString() const {
    return TextMap().masked(u"token", token).toString();
}

QString GetPreview::toString(const QDateTime& now) const {
    return TextMap().text(u"job", job.toString(now)).toString();
}

QString toString(const PreviewEvent& event, const QDateTime& now) {
    if (const auto* get = std::get_if<GetPreview>(&event)) {
        return get->toString(now);
    }
    return std::get<InitPreviews>(event).toString();
}

} // namespace quirevo
