/*
 * Builds the log text of the print queue events, with the token masked. LockQueue and CancelJob
 * print their optional identifiers, although the requests take the printer from the unit instead.
 */
#include "print_queue_events.h"

#include "common/text_form.h"

namespace quirevo {

QString InitPrintQueue::toString() const {
    return TextMap().masked(u"token", token).toString();
}

QString SetDeviceId::toString() const {
    return TextMap().text(u"deviceId", deviceId).toString();
}

QString LockQueue::toString() const {
    return TextMap().text(u"queueUid", queueUid).toString();
}

QString CancelJob::toString() const {
    return TextMap().text(u"uid", uid).toString();
}

QString toString(const PrintQueueEvent& event) {
    return std::visit([](const auto& e) { return e.toString(); }, event);
}

} // namespace quirevo
