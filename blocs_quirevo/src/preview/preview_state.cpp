/*
 * Builds the log text; an absent list is passed on as nullopt.
 */
#include "preview_state.h"

#include "common/text_form.h"

namespace quirevo {

QString PreviewState::toString() const {
    return namedResultText(u"previewSets", value ? std::optional<QString>(listTextOf(*value)) : std::nullopt);
}

} // namespace quirevo
