#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAccessible>
#include <QApplication>
#include <QContextMenuEvent>
#include <QListView>
#include <QMenu>

#include <gtest/gtest.h>

#include "case_name.h"
#include "joblist/joblist_bloc.h"
#include "pages/jobdetails/jobdetails_page.h"
#include "pages/joblist/job_list_model.h"
#include "pages/joblist/joblist_job_list.h"
#include "pages/joblist/joblist_page.h"
#include "pages/settings/security_settings_page.h"
#include "routes.h"
#include "session_screen_fixture.h"
#include "upload/upload_bloc.h"
#include "widgets/accessible_menus.h"

namespace quirevo {
namespace {

using test::PrintTo;

using namespace Qt::StringLiterals;

// Oldest first, as the service lists them. Job 3 prints 3 colour pages twice on A3 and is kept.
const QByteArray kJobs =
    R"([{"id":1,"timestamp":1700000000,"info":{"filename":"bericht.pdf","pagecount":4,"colored":0},)"
    R"("options":{"copies":1,"keep":false,"color":false,"a3":false,"displayname":"Bericht"}},)"
    R"({"id":2,"timestamp":1700000100,"info":{"filename":"","pagecount":1},"options":{"copies":1}},)"
    R"({"id":3,"timestamp":1700000200,"info":{"filename":"plakat.pdf","pagecount":3,"colored":3},)"
    R"("options":{"copies":2,"keep":true,"color":true,"a3":true,"range":"","duplex":0,"nup":1}}])";
const QByteArray kUser = R"({"name":"demo","email":"","id":1,"card":81234567,"pin":1234,"credit":1250,)"
                         R"("tokens":1,"token_id":1})";
const QByteArray kJournal =
    R"([{"value":-50,"description":"Druck","without_receipt":false,"admin_id":0,"timestamp":"2026-01-03 10:00:00"},)"
    R"({"value":500,"description":"Aufladung","without_receipt":false,"admin_id":0,)"
    R"("timestamp":"2026-01-02 10:00:00"}])";
const QByteArray kTokens =
    R"json([{"id":1,"user_agent":"QuirevoRx/1.0 (Linux)","ip":"10.0.0.1","location":"Berlin","created":0,)json"
    R"json("updated":0}])json";

QAccessibleInterface* accessibleOf(QObject* object) {
    return QAccessible::queryAccessibleInterface(object);
}

// What a screen reader says for a button: its accessible name, else its text.
QString spokenName(QAbstractButton* button) {
    QAccessibleInterface* iface = accessibleOf(button);
    return iface ? iface->text(QAccessible::Name) : QString();
}

class AccessibilityTest : public test::SessionScreenTest {
protected:
    AccessibilityTest() {
        installAccessibleMenus();
        backend.on(u"GET"_s, u"/jobs"_s, 200, kJobs);
        backend.on(u"GET"_s, u"/user"_s, 200, kUser);
        backend.on(u"GET"_s, u"/jobs/queue"_s, 200, R"([{"filename":"scan.pdf","uid":"1"}])");
        backend.on(u"GET"_s, u"/journal"_s, 200, kJournal);
        backend.on(u"GET"_s, u"/journal/credit"_s, 200, "1250");
        backend.on(u"GET"_s, u"/user/tokens"_s, 200, kTokens);
    }
    ~AccessibilityTest() override { closeSession(); }

    void openScreens() {
        startSession();
        units().joblist.onRefresh();
        units().journal.onRefresh();
        ASSERT_TRUE(test::settled(units().joblist));
        ASSERT_TRUE(test::settled(units().journal));
        ASSERT_TRUE(units().joblist.state()->value && !units().joblist.state()->value->isEmpty());
    }

    // An open menu is a child of the application in the tree, with a name, and leads back up to it.
    void expectInTree(QMenu* menu) {
        ASSERT_TRUE(menu);
        ASSERT_TRUE(QTest::qWaitFor([&] { return menu->isVisible(); }, 2000)) << menu->objectName().toStdString();
        QAccessibleInterface* iface = accessibleOf(menu);
        ASSERT_TRUE(iface);
        EXPECT_EQ(iface->role(), QAccessible::PopupMenu);
        EXPECT_FALSE(iface->text(QAccessible::Name).isEmpty()) << menu->objectName().toStdString();
        QAccessibleInterface* application = accessibleOf(qApp);
        ASSERT_TRUE(application);
        const int index = application->indexOfChild(iface);
        ASSERT_GE(index, 0) << menu->objectName().toStdString() << " is not among the application's children";
        EXPECT_EQ(application->child(index), iface);
        EXPECT_EQ(iface->parent(), application);
        for (int i = 0; i < iface->childCount(); ++i) {
            QAccessibleInterface* entry = iface->child(i);
            ASSERT_TRUE(entry);
            EXPECT_EQ(entry->parent(), iface);
        }
        menu->close();
        EXPECT_TRUE(QTest::qWaitFor([&] { return application->indexOfChild(iface) < 0; }, 2000))
            << "a closed menu leaves the tree";
    }
};

// What a screen of the table is opened with.
struct Screen {
    Navigator& navigator;
    const AppScope& scope;
    const SessionUnits& units;
    const Job& job;
};

// The first row of the list view `view`: its accessible name and parts of its description.
struct RowCase {
    const char* view;
    QString name;
    QStringList described;
    QStringList notDescribed = {};
};

struct ScreenCase {
    const char* name;
    std::function<void(const Screen&)> open;
    std::vector<RowCase> rows = {};
    // Object names of the menus behind the screen's "more" buttons.
    std::vector<const char*> menus = {};
    // An object that exists once the screen has its data.
    const char* ready = nullptr;
};

class AccessibleScreens : public AccessibilityTest, public testing::WithParamInterface<ScreenCase> {};

TEST_P(AccessibleScreens, NameEveryButtonDescribeEveryRowAndListOpenMenus) {
    openScreens();
    const Job job = units().joblist.state()->value->first();
    GetParam().open(Screen{*navigator, scope, units(), job});
    if (GetParam().ready) {
        ASSERT_TRUE(test::eventually([&] { return find(QString::fromUtf8(GetParam().ready)); }));
    }

    for (const RowCase& row : GetParam().rows) {
        SCOPED_TRACE(row.view);
        auto* view = find<QAbstractItemView>(QString::fromUtf8(row.view));
        ASSERT_TRUE(view);
        ASSERT_TRUE(test::eventually([&] { return view->model()->rowCount() > 0; }));
        QAccessibleInterface* list = accessibleOf(view);
        ASSERT_TRUE(list && list->tableInterface());
        QAccessibleInterface* cell = list->tableInterface()->cellAt(0, 0);
        ASSERT_TRUE(cell);
        EXPECT_EQ(cell->text(QAccessible::Name), row.name);
        const QString description = cell->text(QAccessible::Description);
        for (const QString& part : row.described) {
            EXPECT_TRUE(description.contains(part))
                << "\"" << part.toStdString() << "\" not in \"" << description.toStdString() << "\"";
        }
        for (const QString& part : row.notDescribed) {
            EXPECT_FALSE(description.contains(part))
                << "\"" << part.toStdString() << "\" in \"" << description.toStdString() << "\"";
        }
    }

    const QList<QAbstractButton*> buttons = window.findChildren<QAbstractButton*>();
    EXPECT_FALSE(buttons.isEmpty());
    for (QAbstractButton* button : buttons) {
        EXPECT_FALSE(spokenName(button).isEmpty())
            << "button without a name: " << button->metaObject()->className() << " \""
            << button->objectName().toStdString() << "\" under \""
            << (button->parentWidget() ? button->parentWidget()->objectName().toStdString() : std::string()) << "\"";
    }

    for (const char* name : GetParam().menus) {
        auto* menu = find<QMenu>(QString::fromUtf8(name));
        ASSERT_TRUE(menu) << name;
        menu->popup(window.geometry().center());
        expectInTree(menu);
    }
}

std::function<void(const Screen&)> route(const char* name) {
    return [name](const Screen& screen) {
        ASSERT_TRUE(openRoute(screen.navigator, screen.scope, screen.units, QString::fromUtf8(name)));
    };
}

INSTANTIATE_TEST_SUITE_P(
    Cases, AccessibleScreens,
    testing::Values(
        ScreenCase{"JobListWithUploads",
                   [](const Screen& screen) {
                       route("/")(screen);
                       screen.units.upload.onRefresh();
                   },
                   // The newest job first: 3 pages twice, colour on A3 at 40 cents a page.
                   {{"jobRows", u"plakat.pdf"_s, {u"6 Seiten"_s, u"2.40 €"_s, u"Behalten"_s, u"Farbe"_s, u"A3"_s}},
                    {"uploadQueueList", u"scan.pdf"_s, {u"Am Verarbeiten..."_s}}},
                   {"joblistMenuEntries"}},
        ScreenCase{"Details",
                   [](const Screen& screen) {
                       screen.navigator.push(new JobdetailsPage(screen.scope, screen.units, screen.job));
                   },
                   {},
                   {"detailsMenuEntries"}},
        ScreenCase{"Credit", route("/credit"), {{"latestTransactions", u"Druck"_s, {u"-0.50 €"_s}}}},
        ScreenCase{"Transactions",
                   route("/credit/transactions"),
                   {{"transactionRows", u"Druck"_s, {u"-0.50 €"_s, u"2026-01-03 10:00:00"_s}}}},
        ScreenCase{"Settings", route("/settings")}, ScreenCase{"UserSettings", route("/settings/user")},
        ScreenCase{"Appearance", route("/settings/appearance")}, ScreenCase{"Language", route("/settings/language")},
        ScreenCase{"Devices",
                   route("/settings/security"),
                   {{"deviceRows", u"Ort: Berlin, IP: 10.0.0.1"_s, {u"Erstellt: "_s, u"Dieses Gerät"_s}}},
                   {"devicesMenuEntries"}},
        ScreenCase{"Advanced", route("/settings/advanced")}, ScreenCase{"Printing", route("/settings/printing")},
        ScreenCase{"Diagnostics", route("/settings/diagnostics")}, ScreenCase{"Registration", route("/register")}),
    test::CaseName());

// A job without marks names none of them; a selected one says so.
TEST_F(AccessibilityTest, AJobRowNamesOnlyTheMarksItHasAndItsSelection) {
    openScreens();
    auto* page = new JoblistPage(scope, units());
    navigator->push(page);
    ASSERT_TRUE(test::eventually([&] { return page->printList() && page->printList()->model().rowCount() == 3; }));
    QAccessibleInterface* list = accessibleOf(page->printList()->view());
    ASSERT_TRUE(list && list->tableInterface());
    // Oldest last: "Bericht", 4 black-and-white A4 pages at 10 cents.
    QAccessibleInterface* plain = list->tableInterface()->cellAt(2, 0);
    ASSERT_TRUE(plain);
    EXPECT_EQ(plain->text(QAccessible::Name), u"Bericht"_s);
    const QString description = plain->text(QAccessible::Description);
    EXPECT_TRUE(description.contains(u"4 Seiten"_s)) << description.toStdString();
    EXPECT_TRUE(description.contains(u"0.40 €"_s)) << description.toStdString();
    for (const QString& mark : {u"Behalten"_s, u"Farbe"_s, u"A3"_s, u"ausgewählt"_s}) {
        EXPECT_FALSE(description.contains(mark)) << description.toStdString();
    }
    page->selectAll();
    EXPECT_TRUE(test::eventually([&] {
        return list->tableInterface()->cellAt(2, 0)->text(QAccessible::Description).contains(u"ausgewählt"_s);
    }));
}

TEST_F(AccessibilityTest, ARowsContextMenuIsNamedAfterItsJobAndListedInTheTree) {
    openScreens();
    auto* page = new JoblistPage(scope, units());
    navigator->push(page);
    ASSERT_TRUE(test::eventually([&] { return page->printList() && page->printList()->model().rowCount() == 3; }));
    JoblistJobList* list = page->printList();
    QListView* view = list->view();
    const QPoint row = view->viewport()->mapTo(list, view->visualRect(view->model()->index(0, 0)).center());
    QContextMenuEvent event(QContextMenuEvent::Mouse, row, list->mapToGlobal(row));
    QApplication::sendEvent(list, &event);
    auto* menu = find<QMenu>(u"rowMenu"_s);
    ASSERT_TRUE(menu);
    EXPECT_EQ(accessibleOf(menu)->text(QAccessible::Name), u"plakat.pdf"_s);
    QStringList entries;
    for (QAction* action : menu->actions()) {
        entries << action->text();
    }
    // The row's own button, which a keyboard cannot reach.
    EXPECT_TRUE(entries.contains(u"Download"_s)) << entries.join(u", "_s).toStdString();
    expectInTree(menu);
}

TEST_F(AccessibilityTest, ADevicesContextMenuIsNamedAfterItsDeviceAndListedInTheTree) {
    openScreens();
    ASSERT_TRUE(openRoute(*navigator, scope, units(), u"/settings/security"_s));
    auto* view = find<QListView>(u"deviceRows"_s);
    ASSERT_TRUE(view);
    ASSERT_TRUE(test::eventually([&] { return view->model()->rowCount() == 1; }));
    auto* page = find<SecuritySettingsPage>(u"page:/settings/security"_s);
    ASSERT_TRUE(page);
    const QPoint row = view->viewport()->mapTo(page, view->visualRect(view->model()->index(0, 0)).center());
    QContextMenuEvent event(QContextMenuEvent::Mouse, row, page->mapToGlobal(row));
    QApplication::sendEvent(page, &event);
    auto* menu = find<QMenu>(u"deviceMenu"_s);
    ASSERT_TRUE(menu);
    EXPECT_EQ(accessibleOf(menu)->text(QAccessible::Name), u"Ort: Berlin, IP: 10.0.0.1"_s);
    expectInTree(menu);
}

// The pencil beside the title is an icon in the field; the field's own name is the title's.
TEST_F(AccessibilityTest, TheTitlesPencilHasAName) {
    openScreens();
    navigator->push(new JobdetailsPage(scope, units(), units().joblist.state()->value->first()));
    auto* title = find<QWidget>(u"jobTitle"_s);
    ASSERT_TRUE(title);
    const QList<QAbstractButton*> buttons = title->findChildren<QAbstractButton*>();
    ASSERT_EQ(buttons.size(), 1);
    EXPECT_EQ(spokenName(buttons.first()), u"Titel ändern"_s);
}

} // namespace
} // namespace quirevo
