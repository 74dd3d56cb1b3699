#include <QCoreApplication>

#include <gtest/gtest.h>

// Logic tests need an event loop for queued delivery and coroutines; no GUI.
int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
