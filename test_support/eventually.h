#pragma once

#include <QObject>
#include <QTest>
#include <QTimer>
#include <chrono>

#include <gtest/gtest.h>

#include "qt_printers.h"

namespace quirevo::test {

// Runs the event loop until `condition` holds. For ASSERT_TRUE / EXPECT_TRUE: Qt's QTRY_ macros
// report to Qt Test, not to GoogleTest, so a failing QTRY_ would pass silently here.
template <typename Condition>
::testing::AssertionResult eventually(Condition condition, std::chrono::milliseconds limit = std::chrono::seconds(5)) {
    if (QTest::qWaitFor(condition, static_cast<int>(limit.count()))) {
        return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure() << "condition still false after " << limit.count() << " ms";
}

// The same for a value that should reach `expected`; a failure shows the last value seen.
template <typename Get, typename T>
::testing::AssertionResult becomes(Get get, const T& expected,
                                   std::chrono::milliseconds limit = std::chrono::seconds(5)) {
    if (QTest::qWaitFor([&] { return get() == expected; }, static_cast<int>(limit.count()))) {
        return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure() << "still " << ::testing::PrintToString(get()) << " instead of "
                                         << ::testing::PrintToString(expected) << " after " << limit.count() << " ms";
}

// Runs the event loop until `unit` is idle: its events handled, its calls ended and its states
// delivered. Afterwards nothing more can arrive from it unless something new is sent to it.
template <typename Unit>
::testing::AssertionResult settled(const Unit& unit, std::chrono::milliseconds limit = std::chrono::seconds(5)) {
    if (QTest::qWaitFor([&] { return unit.isIdle(); }, static_cast<int>(limit.count()))) {
        return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure() << "the unit is still busy after " << limit.count() << " ms";
}

// Runs the event loop until everything already posted to it has run: queued calls and events, and
// the timers due now. For checks that something did not happen, with settled() for what a unit
// still does after that: a fixed wait lets such a check pass without checking anything on a
// machine too slow to get that far within it.
inline ::testing::AssertionResult pendingRan(std::chrono::milliseconds limit = std::chrono::seconds(5)) {
    QObject context;
    bool queued = false;
    bool timed = false;
    QMetaObject::invokeMethod(
        &context, [&queued] { queued = true; }, Qt::QueuedConnection);
    QTimer timer;
    timer.setSingleShot(true);
    QObject::connect(&timer, &QTimer::timeout, &context, [&timed] { timed = true; });
    timer.start(0);
    if (QTest::qWaitFor([&] { return queued && timed; }, static_cast<int>(limit.count()))) {
        return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure() << "the event loop did not get round in " << limit.count() << " ms";
}

} // namespace quirevo::test
