#include <QCoreApplication>

#include <gtest/gtest.h>

#include "drain_events.h"

// Logic tests need an event loop for queued delivery and coroutines; no GUI.
int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    const int result = RUN_ALL_TESTS();
    quirevo::test::drainEvents();
    return result;
}
