/*
 * Labels the list "queue" in the state's text and passes nullopt while there is no value.
 */
#include "upload_state.h"

#include "common/text_form.h"

namespace quirevo {

QString UploadState::toString() const {
    return namedResultText(u"queue", value ? std::optional<QString>(listTextOf(*value)) : std::nullopt);
}

} // namespace quirevo
