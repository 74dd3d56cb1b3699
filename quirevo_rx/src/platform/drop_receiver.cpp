/*
 * Holds opened paths until filesDropped has a listener, then emits them together.
 */
#include "drop_receiver.h"

#include <QMetaMethod>

namespace quirevo {

void DropReceiver::open(const QStringList& paths) {
    m_pending.append(paths);
    if (isListenedTo()) {
        deliverPending();
    }
}

void DropReceiver::deliverPending() {
    if (!m_pending.isEmpty()) {
        // Emptied before the signal goes out, so a slot calling back gets no path twice.
        emit filesDropped(std::exchange(m_pending, {}));
    }
}

bool DropReceiver::isListenedTo() const {
    return isSignalConnected(QMetaMethod::fromSignal(&DropReceiver::filesDropped));
}

} // namespace quirevo
