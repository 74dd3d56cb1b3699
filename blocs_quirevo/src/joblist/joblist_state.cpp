/*
 * Renders a job list state as text, giving the number of jobs, not their contents.
 */
#include "joblist_state.h"

#include "common/text_form.h"

namespace quirevo {

QString JoblistState::toString() const {
    return namedResultText(u"jobs", value ? std::optional<QString>(QString::number(value->size())) : std::nullopt);
}

} // namespace quirevo
