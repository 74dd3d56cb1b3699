#include <QMainWindow>
#include <QMenu>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include "case_name.h"
#include "fake_clock.h"
#include "fake_url_opener.h"
#include "fake_web_view.h"
#include "pages/webview_page.h"
#include "widgets/navigator.h"
#include "widgets/snack_bar.h"

namespace quirevo {
namespace {

using test::PrintTo;

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;
using test::FakeUrlOpener;
using test::FakeWebView;

const QUrl kGuide(u"https://www.example.org/service/dadevavarad/quirevo-anleitung/"_s);
const QUrl kDrucken(u"https://www.example.org/service/dadevavarad/quirevo-anleitung/drucken"_s);
const QUrl kScannen(u"https://www.example.org/service/dadevavarad/quirevo-anleitung/scannen"_s);

class WebviewPageTest : public ::testing::Test {
protected:
    // The plain widget below gives the navigator something to return to when the page closes. The
    // window must be active, because focus and keys depend on it; the check is an EXPECT since an
    // ASSERT cannot be used in a constructor.
    WebviewPageTest() {
        window.setCentralWidget(navigator);
        window.resize(600, 800);
        navigator->push(new QWidget);
        page = new WebviewPage(u"Anleitung"_s, kGuide, opener, view, clock);
        navigator->push(page);
        window.show();
        window.activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(&window));
    }

    // A missing button is recorded with its name, but the caller still receives null.
    QToolButton* button(const QString& name) const {
        auto* b = page->findChild<QToolButton*>(name);
        EXPECT_NE(b, nullptr) << name.toStdString();
        return b;
    }

    // Opens the menu with the mouse and presses one of its three entries.
    void choose(const QString& entry) {
        QTest::mouseClick(button(u"menu"_s), Qt::LeftButton);
        auto* menu = page->findChild<QMenu*>(u"webviewMenu"_s);
        // The menu appears through the event loop, so both it and its entry are waited for before
        // the click.
        ASSERT_TRUE(QTest::qWaitFor([&] { return menu->isVisible(); }, 2000));
        QToolButton* b = button(entry);
        ASSERT_TRUE(QTest::qWaitFor([&] { return b->isVisible(); }, 2000));
        QTest::mouseClick(b, Qt::LeftButton);
        EXPECT_FALSE(menu->isVisible()) << "choosing an entry closes the menu";
    }

    // Clock and opener are declared before the window and so destroyed after it, which keeps them
    // alive for as long as the page inside the window.
    test::FakeClock clock;
    FakeUrlOpener opener;
    FakeWebView* view = new FakeWebView;
    QMainWindow window;
    Navigator* navigator = new Navigator;
    WebviewPage* page = nullptr;
};

TEST_F(WebviewPageTest, LoadsTheAddressAndOffersTheMenuOnlyOnceTheViewExists) {
    EXPECT_EQ(view->loads(), QList<QUrl>{kGuide});
    EXPECT_EQ(page->findChild<QLabel*>(u"topBarTitle"_s)->text(), u"Anleitung"_s);
    EXPECT_FALSE(button(u"menu"_s)->isVisible());
    // F5 must be ignored too, not just the menu hidden.
    QTest::keyClick(page, Qt::Key_F5);
    EXPECT_EQ(view->reloads(), 0) << "no control before the view reports it exists";

    view->reportCreated();
    EXPECT_TRUE(button(u"menu"_s)->isVisible());
}

// Describes one choice from the menu: the pages finished beforehand, the object name of the entry,
// and what view and opener should have recorded afterwards.
struct MenuCase {
    const char* name;
    QList<QUrl> finishedPages;
    const char16_t* entry;
    int expectedBacks;
    int expectedReloads;
    QList<QUrl> expectedOpened;
    QList<QUrl> expectedHistory;
    // Failure messages name the row instead of dumping its bytes.
    friend void PrintTo(const MenuCase& row, std::ostream* os) { *os << row.name; }
};

// WebviewPageTest is already a googletest Test, so the parameter comes in through
// WithParamInterface; TestWithParam would add a second Test base.
class WebviewPageMenu : public WebviewPageTest, public ::testing::WithParamInterface<MenuCase> {};

TEST_P(WebviewPageMenu, EntryActsOnTheView) {
    const MenuCase& c = GetParam();
    // Without this the menu button stays hidden and choose() could not open the menu.
    view->reportCreated();
    for (const QUrl& url : c.finishedPages) {
        view->finish(url);
    }
    choose(QString::fromUtf16(c.entry));
    EXPECT_EQ(view->backs(), c.expectedBacks);
    EXPECT_EQ(view->reloads(), c.expectedReloads);
    EXPECT_EQ(opener.opened(), c.expectedOpened);
    EXPECT_EQ(view->history(), c.expectedHistory);
}

// Going back from the third of three pages leaves a history of two. On the first page the view is
// not asked at all, so the count stays 0. With no page finished, opening falls back to the address
// the page was built with.
INSTANTIATE_TEST_SUITE_P(
    Cases, WebviewPageMenu,
    ::testing::Values(
        MenuCase{"BackOnTheFirstPageDoesNothing", {kGuide}, u"menuBack", 0, 0, {}, {kGuide}},
        MenuCase{"BackGoesOnePage", {kGuide, kDrucken, kScannen}, u"menuBack", 1, 0, {}, {kGuide, kDrucken}},
        MenuCase{"RefreshReloads", {kGuide}, u"menuRefresh", 0, 1, {}, {kGuide}},
        MenuCase{"OpenTakesThePageLastFinished", {kGuide, kDrucken}, u"menuOpen", 0, 0, {kDrucken}, {kGuide, kDrucken}},
        MenuCase{"OpenBeforeAnyPageFinishedTakesTheGivenAddress", {}, u"menuOpen", 0, 0, {kGuide}, {}}),
    test::CaseName());

// Going back has to update the remembered address too, or the later page would be opened.
TEST_F(WebviewPageTest, OpenAfterGoingBackTakesTheEarlierPage) {
    view->reportCreated();
    view->finish(kGuide);
    view->finish(kDrucken);
    choose(u"menuBack"_s);
    choose(u"menuOpen"_s);
    EXPECT_EQ(opener.opened(), QList<QUrl>{kGuide});
}

TEST_F(WebviewPageTest, OpenWithoutABrowserSaysSoAndOffersTheAddress) {
    opener.setSucceeds(false);
    view->reportCreated();
    view->finish(kDrucken);
    choose(u"menuOpen"_s);
    auto* message = window.findChild<SnackBar*>();
    ASSERT_NE(message, nullptr) << "a failure must not pass in silence";
    EXPECT_TRUE(message->text().contains(kDrucken.toString())) << message->text().toStdString();
}

TEST_F(WebviewPageTest, MenuWorksFromTheKeyboard) {
    view->reportCreated();
    view->finish(kGuide);
    button(u"menu"_s)->setFocus(Qt::TabFocusReason);
    QTest::keyClick(button(u"menu"_s), Qt::Key_Space);
    auto* menu = page->findChild<QMenu*>(u"webviewMenu"_s);
    // The keys below start from the first entry, so the wait includes its focus, not just the
    // visible menu.
    ASSERT_TRUE(QTest::qWaitFor([&] { return menu->isVisible() && button(u"menuBack"_s)->hasFocus(); }, 2000));
    // The focus moves with each key, so its holder is asked for again each time. Two steps to the
    // right of the back entry lead to the one that opens the address.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Right);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Right);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    EXPECT_EQ(opener.opened(), QList<QUrl>{kGuide});
    EXPECT_FALSE(menu->isVisible());

    // The focus is put on the page so that F5 reaches it after the menu has closed.
    page->setFocus();
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_F5);
    EXPECT_EQ(view->reloads(), 1);
}

TEST_F(WebviewPageTest, FailedPageShowsTheMessageForFourSecondsAndKeepsTheAddress) {
    view->reportCreated();
    view->finish(kGuide);
    view->fail(kDrucken);
    auto* bar = window.findChild<SnackBar*>(u"snackBar"_s);
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->text(), u"Die Seite konnte nicht geladen werden, bitte versuche es in einem Moment noch mal."_s);
    EXPECT_EQ(bar->duration(), 4s);
    EXPECT_EQ(navigator->top(), page);
    // A failed address does not replace the last finished one, so opening it elsewhere would still
    // use the guide.
    EXPECT_EQ(page->currentAddress(), kGuide);
}

TEST_F(WebviewPageTest, BackButtonOfTheTitleBarClosesThePage) {
    QTest::mouseClick(button(u"back"_s), Qt::LeftButton);
    // The plain widget pushed by the fixture is what remains.
    EXPECT_EQ(navigator->depth(), 1);
}

} // namespace
} // namespace quirevo
