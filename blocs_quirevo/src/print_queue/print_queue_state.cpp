/*
 * Builds the locked state and the log text.
 */
#include "print_queue_state.h"

#include "common/text_form.h"

namespace quirevo {

PrintQueueState::Ptr PrintQueueState::locked() {
    // Starts from a default state and sets only isLocked, so it carries no queue result; toString
    // does not print this flag.
    auto s = std::make_shared<PrintQueueState>();
    s->isLocked = true;
    return s;
}

QString PrintQueueState::toString() const {
    return TextMap()
        .text(u"value", value ? std::optional<QString>(value->toString()) : std::nullopt)
        .text(u"error", errorText())
        .flag(u"isInit", isInit)
        .flag(u"isBusy", isBusy)
        .flag(u"isException", isException)
        .toString();
}

} // namespace quirevo
