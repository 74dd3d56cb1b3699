#include <QApplication>

#include <gtest/gtest.h>

#include "drain_events.h"

// For widget tests: a full QApplication on the offscreen platform unless a display is asked for.
int main(int argc, char** argv) {
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    const int result = RUN_ALL_TESTS();
    quirevo::test::drainEvents();
    return result;
}
