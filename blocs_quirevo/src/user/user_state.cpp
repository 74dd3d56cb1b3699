/*
 * Labels the loaded user "user" in the state's text and passes nullopt while there is no value.
 */
#include "user_state.h"

#include "common/text_form.h"

namespace quirevo {

using namespace Qt::StringLiterals;

QString UserState::toString() const {
    return namedResultText(u"user", value ? std::optional<QString>(value->toString()) : std::nullopt);
}

} // namespace quirevo
