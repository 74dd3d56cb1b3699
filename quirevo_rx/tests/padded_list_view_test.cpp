#include <QApplication>
#include <QScrollBar>
#include <QStringListModel>
#include <QTest>

#include <gtest/gtest.h>

#include "widgets/padded_list_view.h"

namespace quirevo {
namespace {

using namespace Qt::StringLiterals;

constexpr int kPadding = 88;

// Rows that fit the list only without the room below them: the bar must show and stay, since
// the room needs scrolling. A bar that came and went gave the event loop no rest.
TEST(PaddedListView, RowsThatFitOnlyWithoutTheRoomKeepTheBarShown) {
    QStringListModel rows(QStringList{u"eins"_s, u"zwei"_s, u"drei"_s});
    PaddedListView view;
    view.setUniformItemSizes(true);
    view.setModel(&rows);
    view.setBottomPadding(kPadding);
    const int rowHeight = view.sizeHintForRow(0);
    const int frame = 2 * view.frameWidth();
    view.resize(300, 3 * rowHeight + frame + 10); // the rows fit, with 10 px to spare
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));

    QList<bool> shown;
    for (int i = 0; i < 20; ++i) {
        QCoreApplication::processEvents();
        shown.append(view.verticalScrollBar()->isVisible());
    }
    EXPECT_EQ(shown, QList<bool>(20, true));
    EXPECT_EQ(view.verticalScrollBar()->maximum(), kPadding - 10);
}

TEST(PaddedListView, WithoutRowsOrRoomTheBarComesOnlyWhenNeeded) {
    QStringListModel rows(QStringList{u"eins"_s});
    PaddedListView view;
    view.setModel(&rows);
    view.resize(300, 400);
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    QCoreApplication::processEvents();
    EXPECT_FALSE(view.verticalScrollBar()->isVisible()) << "no room asked for";

    view.setBottomPadding(kPadding);
    rows.setStringList({});
    QCoreApplication::processEvents();
    EXPECT_FALSE(view.verticalScrollBar()->isVisible()) << "no rows to scroll clear";
}

} // namespace
} // namespace quirevo
