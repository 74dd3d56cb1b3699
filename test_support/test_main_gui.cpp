#include <QGuiApplication>

#include <gtest/gtest.h>

#include "drain_events.h"

// For tests that lay out text: fonts need a GUI application (the offscreen platform will do).
int main(int argc, char** argv) {
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QGuiApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    const int result = RUN_ALL_TESTS();
    quirevo::test::drainEvents();
    return result;
}
