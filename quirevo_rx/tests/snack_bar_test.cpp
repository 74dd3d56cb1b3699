/*
 * Shows snack bars in a small real window and checks their place, focus, lifetime, action and
 * colours. showSnackBar() takes a widget, finds that widget's window and puts the bar there as a
 * child, replacing the one before. Time comes from a fake clock that the tests advance by hand, so
 * expiry needs no real waiting. Layout and stacking may settle a little later and are polled with
 * becomes().
 */
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include "eventually.h"
#include "fake_clock.h"
#include "widgets/snack_bar.h"

namespace quirevo {
namespace {

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

class SnackBarTest : public ::testing::Test {
protected:
    // The window must be active before the field is given the focus, since Qt reports a focus
    // widget only in an active window.
    SnackBarTest() {
        auto* layout = new QVBoxLayout(&window);
        layout->addWidget(field);
        layout->addStretch();
        window.resize(500, 400);
        window.show();
        window.activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(&window));
        field->setFocus();
    }

    // Counts visible bars only: a dismissed bar that is hidden but still a child of the window is
    // left out.
    QList<SnackBar*> shown() const {
        QList<SnackBar*> visible;
        for (SnackBar* bar : window.findChildren<SnackBar*>(u"snackBar"_s)) {
            if (bar->isVisible()) {
                visible.append(bar);
            }
        }
        return visible;
    }

    // Declared before the window, so it is destroyed after the window and the bars that were given
    // it.
    test::FakeClock clock;
    QWidget window;
    // Adding it to the layout makes it a child of the window, which then deletes it.
    QLineEdit* field = new QLineEdit;
};

TEST_F(SnackBarTest, LiesOverTheBottomOfTheWindowAndLeavesTheKeyboardAlone) {
    QTest::keyClicks(field, u"ab"_s);
    SnackBar* bar = showSnackBar(field, clock, u"Hallo"_s, 5s);
    ASSERT_EQ(shown(), QList<SnackBar*>{bar});
    EXPECT_EQ(bar->parentWidget(), &window);
    EXPECT_EQ(bar->text(), u"Hallo"_s);
    // QRect::bottom() is the last row inside the rectangle: in a window 400 high it is 387, which
    // leaves rows 388 to 399, 12 pixels, free below the bar.
    EXPECT_EQ(bar->geometry().bottom(), window.height() - 13);
    EXPECT_TRUE(field->hasFocus());
    // The key goes to whatever has the focus now. Had the bar taken it, the field would still read
    // "ab".
    QTest::keyClicks(QApplication::focusWidget(), u"c"_s);
    EXPECT_EQ(field->text(), u"abc"_s);

    window.resize(300, 600);
    ASSERT_TRUE(test::becomes([&] { return bar->geometry().bottom(); }, 600 - 13));
    EXPECT_LE(bar->geometry().width(), 300 - 24);
    EXPECT_GT(bar->height(), 0);
}

TEST_F(SnackBarTest, ANewMessageReplacesTheOldOne) {
    SnackBar* first = showSnackBar(field, clock, u"Erste"_s, 5s);
    QSignalSpy firstGone(first, &SnackBar::dismissed);
    // The first bar was asked for through the field, this one through the window itself; both
    // belong to the same window, so the second replaces the first.
    SnackBar* second = showSnackBar(&window, clock, u"Zweite"_s, 5s);
    EXPECT_EQ(firstGone.count(), 1);
    EXPECT_EQ(shown(), QList<SnackBar*>{second});
    EXPECT_EQ(window.findChild<QLabel*>(u"snackBar"_s), second);
}

TEST_F(SnackBarTest, GoesAwayAfterItsTime) {
    SnackBar* bar = showSnackBar(field, clock, u"Kurz"_s, 150ms);
    QSignalSpy gone(bar, &SnackBar::dismissed);
    // One millisecond short of the 150 the bar must still be there; the next step reaches the
    // limit exactly.
    clock.advance(149ms);
    EXPECT_EQ(gone.count(), 0);
    clock.advance(1ms);
    EXPECT_EQ(gone.count(), 1);
    EXPECT_TRUE(shown().isEmpty());
}

TEST_F(SnackBarTest, ActionRunsOnceAndRemovesTheMessage) {
    int runs = 0;
    SnackBar* bar = showSnackBar(field, clock, u"Job gelöscht"_s, 5s, u"Rückgängig"_s, [&] {
        ++runs;
        // An action may show the next message at once.
        showSnackBar(field, clock, u"Wiederhergestellt"_s, 5s);
    });
    ASSERT_NE(bar->actionButton(), nullptr);
    // The button's geometry is relative to the bar, so it is moved by the bar's position to
    // compare both in window coordinates.
    EXPECT_TRUE(bar->geometry().contains(bar->actionButton()->geometry().translated(bar->pos())));
    QTest::mouseClick(bar->actionButton(), Qt::LeftButton);
    EXPECT_EQ(runs, 1);
    // The bar shown from inside the action must survive the removal of the one that was clicked.
    ASSERT_EQ(shown().size(), 1);
    EXPECT_EQ(shown().first()->text(), u"Wiederhergestellt"_s);
    EXPECT_TRUE(field->hasFocus());
}

TEST_F(SnackBarTest, StaysAboveWidgetsAddedToTheWindowLater) {
    SnackBar* bar = showSnackBar(field, clock, u"Oben"_s, 5s);
    // A new child lies on top of its older siblings and this one fills the window, so the bar has
    // to raise itself again to be found at its own centre.
    auto* cover = new QWidget(&window);
    cover->setGeometry(window.rect());
    cover->show();
    ASSERT_TRUE(test::becomes([&] { return window.childAt(bar->geometry().center()); }, bar));
}

} // namespace
} // namespace quirevo

namespace quirevo {
namespace {

using namespace std::chrono_literals;
using namespace Qt::StringLiterals;

// A theme that pads the message: the text still has a whole line, with or without an action.
TEST_F(SnackBarTest, ThemePaddingLeavesRoomForTheText) {
    window.setStyleSheet(u"QLabel#snackBar { padding: 12px 16px; }"_s);
    // The second round's bar replaces the first, so one window serves both cases.
    for (const bool withAction : {false, true}) {
        SnackBar* bar = withAction
                            ? showSnackBar(&window, clock, u"PDF unter \"/tmp\" gespeichert"_s, 3s, u"Öffnen"_s, [] {})
                            : showSnackBar(&window, clock, u"Gespeichert"_s, 3s);
        EXPECT_GE(bar->contentsRect().height(), bar->fontMetrics().height())
            << (withAction ? "with" : "without") << " action, height " << bar->height();
    }
}

} // namespace
} // namespace quirevo

namespace quirevo {
namespace {

using namespace std::chrono_literals;
using namespace Qt::StringLiterals;

// Under a theme the message takes the theme's colours: a dark theme's dark message with light
// text, not a light box behind the theme's light text.
TEST_F(SnackBarTest, ThemedMessageUsesTheThemesBackground) {
    QPalette palette = window.palette();
    // ToolTipBase and Window get different greys, so the pixel checked below tells which of them
    // the bar was painted with.
    palette.setColor(QPalette::ToolTipBase, QColor(0x22, 0x22, 0x22));
    palette.setColor(QPalette::Window, QColor(0x30, 0x30, 0x30));
    palette.setColor(QPalette::WindowText, QColor(0xee, 0xee, 0xee));
    window.setPalette(palette);
    qApp->setStyleSheet(u"QLabel#snackBar { color: #ececec; }"_s);
    SnackBar* bar = showSnackBar(&window, clock, u"Fehler"_s, 3s);
    const QImage image = bar->grab().toImage();
    // The style sheet belongs to the whole application and would carry over into later tests. It
    // is reset before the check, as the picture is already taken.
    qApp->setStyleSheet(QString());
    // Four rows above the lower edge the pixel shows background, not text.
    EXPECT_EQ(image.pixelColor(image.width() / 2, image.height() - 4), QColor(0x22, 0x22, 0x22));
}

} // namespace
} // namespace quirevo
