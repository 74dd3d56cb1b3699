#pragma once

#include <QCoreApplication>
#include <QEvent>

namespace quirevo::test {

// Turns the event loop a few times after the last test: coroutines still waiting on a zero timer
// (a fake store's answer, say) finish instead of being left behind as leaks at exit.
inline void drainEvents() {
    for (int round = 0; round < 10; ++round) {
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

} // namespace quirevo::test
