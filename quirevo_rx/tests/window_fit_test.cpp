#include <QGuiApplication>
#include <QMainWindow>
#include <QScreen>
#include <QTest>

#include <gtest/gtest.h>

#include "case_name.h"
#include "platform/desktop/main_window_frame.h"
#include "platform/desktop/window_fit.h"

namespace quirevo {
namespace {

using test::PrintTo;

constexpr QSize kMinimum(900, 700);

struct FitCase {
    const char* name;
    QSize available; // the screen without its panels, in logical pixels
    WindowFit expected;
};

class WindowFits : public ::testing::TestWithParam<FitCase> {};

TEST_P(WindowFits, KeepTheWantedSizeWhereItFitsWithItsFrame) {
    EXPECT_EQ(fitWindow(kMinimum, kMinimum, GetParam().available, kAssumedWindowFrame), GetParam().expected);
}

// The assumed frame takes 8 pixels of the width and 40 of the height; a minimum that does not fit
// shrinks to nine tenths of the room.
INSTANTIATE_TEST_SUITE_P(
    Screens, WindowFits,
    ::testing::Values(FitCase{"FullHdWithPanel", QSize(1920, 1040), {kMinimum, kMinimum, false}},
                      FitCase{"WideEnoughWithTheFrame", QSize(1280, 768), {kMinimum, kMinimum, false}},
                      FitCase{"ExactlyTheFrameLarger", QSize(908, 740), {kMinimum, kMinimum, false}},
                      FitCase{"OnePixelShort", QSize(908, 739), {QSize(810, 629), QSize(900, 699), true}},
                      FitCase{"ExactlyTheMinimum", QSize(900, 700), {QSize(802, 594), QSize(892, 660), true}},
                      // 1366 x 768 at a scale of 1.25 is 1093 x 614 logical pixels, less a panel of 38.
                      FitCase{"LaptopScaled125WithPanel", QSize(1093, 576), {QSize(900, 482), QSize(1085, 536), true}},
                      FitCase{"NoScreen", QSize(), {kMinimum, kMinimum, false}}),
    test::CaseName());

TEST(WindowFit, ASizeLargerThanTheScreenShrinksToItButNotBelowTheMinimum) {
    EXPECT_EQ(fitWindow(QSize(400, 300), QSize(2000, 2000), QSize(1280, 1024), kAssumedWindowFrame),
              (WindowFit{QSize(400, 300), QSize(1272, 984), false}));
}

// On a screen of 900 x 700 (as the test is run) the minimum and a frame do not fit.
TEST(MainWindowFrame, OnASmallScreenStartsMaximisedWithAMinimumThatFits) {
    QMainWindow window;
    MainWindowFrame frame(window);
    frame.setMinimumSize(kMinimum);
    frame.setSize(kMinimum);
    frame.center();
    frame.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    const QSize available = QGuiApplication::primaryScreen()->availableGeometry().size();
    if (available.height() > kMinimum.height()) {
        GTEST_SKIP() << "needs the screen of 900 x 700 that ctest gives it";
    }
    EXPECT_TRUE(window.windowState() & Qt::WindowMaximized);
    EXPECT_LE(window.minimumWidth(), available.width());
    EXPECT_LE(window.minimumHeight(), available.height());
    EXPECT_LE(window.frameGeometry().bottom(), QGuiApplication::primaryScreen()->availableGeometry().bottom())
        << "the lower edge is on the screen";
}

} // namespace
} // namespace quirevo
