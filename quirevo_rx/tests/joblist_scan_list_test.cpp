#include <QAbstractButton>
#include <QContextMenuEvent>
#include <QLabel>
#include <QListView>
#include <QMainWindow>
#include <QMenu>
#include <QTabBar>
#include <QTest>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "app_settings.h"
#include "auth/auth_bloc.h"
#include "blocs/camera_bloc.h"
#include "blocs/joblist_mode_bloc.h"
#include "blocs/locale_bloc.h"
#include "blocs/theme_bloc.h"
#include "case_name.h"
#include "drain_events.h"
#include "eventually.h"
#include "fake_clock.h"
#include "fake_db_store.h"
#include "fake_qr_scanner.h"
#include "joblist/joblist_bloc.h"
#include "pages/jobdetails/jobdetails_page.h"
#include "pages/joblist/job_list_model.h"
#include "pages/joblist/joblist_job_list.h"
#include "pages/joblist/joblist_page.h"
#include "pages/joblist/joblist_scan_list.h"
#include "pages/joblist/joblist_slidable.h"
#include "pages/joblist/joblist_tile.h"
#include "pages/joblist/lock_mark.h"
#include "platform/plugin_registry.h"
#include "print_queue/print_queue_bloc.h"
#include "routing_backend.h"
#include "session.h"
#include "session_screen_fixture.h"
#include "snack_bar_log.h"
#include "upload/upload_bloc.h"
#include "widgets/navigator.h"

namespace quirevo {
namespace {

using test::PrintTo;
using json = nlohmann::json;

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

// Timestamp and file name both follow from the id, so jobs with rising ids are also in time order:
// id 5 gives timestamp 1700000005 and "scan5.pdf".
json job(qint64 id) {
    return {{"id", id},
            {"timestamp", 1700000000 + id},
            {"info", {{"filename", "scan" + std::to_string(id) + ".pdf"}, {"pagecount", 1}, {"colored", 0}}},
            {"options", {{"copies", 1}, {"keep", false}, {"displayname", ""}}}};
}

// Matched as a complete entry of the snack bar log, so the status in parentheses has to agree too.
const QString kReserved = u"Der ausgewählte Drucker ist gerade von einem anderen Nutzer reserviert. (423)"_s;

// The home screen on a phone whose scanner reads printer 44332.
class ScanListTest : public test::SessionScreenTest {
protected:
    ScanListTest() {
        scope.platform = TargetPlatform::Android;
        auto fake = std::make_unique<test::FakeQrScanner>();
        fake->setResult(QrScanText{u"44332"_s});
        scanner = fake.get();
        plugins.add(u"QrScannerPlugin"_s, std::move(fake));
        setJobs({1, 2});
        backend.on(u"GET"_s, u"/jobs"_s, [this](const ApiRequest&) { return ApiResponse(jobsStatus, jobsBody); });
        backend.on(u"GET"_s, u"/user"_s, 200,
                   R"({"name":"demo","email":"","id":1,"card":1,"pin":1,"credit":1250,"tokens":1,"token_id":1})");
        backend.on(u"GET"_s, u"/jobs/queue"_s, 200, "[]");
        backend.on(u"POST"_s, u"/printers/44332/queue"_s,
                   [this](const ApiRequest&) { return ApiResponse(queueStatus, "7"); });
        backend.on(u"DELETE"_s, u"/printers/44332/queue"_s, 205);
    }
    ~ScanListTest() override { closeSession(); }

    // Replaces the complete answer, so jobs that should remain must be listed again. Nothing is
    // announced to the page: it sees the change with its next fetch.
    void setJobs(std::initializer_list<qint64> ids) {
        json list = json::array();
        for (qint64 id : ids) {
            list.push_back(job(id));
        }
        jobsBody = QByteArray::fromStdString(list.dump());
    }

    // Opens the home screen, waits for its jobs and switches to the scan (1) or copy (2) list;
    // with `settle`, also until the printer's answer has arrived.
    void open(int tab, bool settle = true) {
        startSession(TargetPlatform::Android, false, false);
        page = push(new JoblistPage(scope, units()));
        ASSERT_TRUE(test::eventually([&] { return page->printList() && page->printList()->model().rowCount() == 2; }));
        page->tapTab(tab);
        ASSERT_TRUE(test::eventually([&] { return list() != nullptr; }));
        if (settle) {
            ASSERT_TRUE(settled());
        }
    }
    JoblistScanList* list() const { return window.findChild<JoblistScanList*>(); }
    bool settled() { return test::settled(session->units().joblist) && test::settled(session->units().printQueue); }
    // One tick of the one-second poll, with the fetch it starts and what follows from it.
    void tick() {
        const qsizetype fetches = backend.count(u"GET /jobs"_s);
        clock.advance(1s);
        ASSERT_TRUE(test::eventually([&] { return backend.count(u"GET /jobs"_s) > fetches; }));
        ASSERT_TRUE(settled());
    }
    QStringList prints() const { return backend.calls().filter(u"/queue?id="_s); }
    qsizetype locks() const { return backend.count(u"POST /printers/44332/queue"_s); }

    QByteArray jobsBody;
    int jobsStatus = 200;
    int queueStatus = 202;
    test::FakeQrScanner* scanner = nullptr;
    // Attached before a page exists, so messages shown while `open()` runs are in the log as well.
    test::SnackBarLog snacks{window};
    JoblistPage* page = nullptr;
};

TEST_F(ScanListTest, CopyListPrintsNoOldJobAndEveryNewJobExactlyOnce) {
    open(2);
    EXPECT_TRUE(list()->isCopyList());
    EXPECT_EQ(locks(), 1) << "the printer is reserved at opening";
    for (int i = 0; i < 3; ++i) {
        tick();
    }
    // One fetch for the opening plus at least one for each of the three ticks gives 4; more are
    // allowed.
    EXPECT_GE(backend.count(u"GET /jobs"_s), 4) << "polled every second";
    EXPECT_TRUE(prints().isEmpty()) << "jobs that were there before are never printed";

    setJobs({1, 2, 5, 6});
    tick();
    // Jobs 5 and 6 stay in the answer while 7 joins them, and the four ticks return the same five
    // jobs again. Printing whatever is present, and not just what is new, would repeat ids in
    // `prints()`.
    setJobs({1, 2, 5, 6, 7});
    for (int i = 0; i < 4; ++i) {
        tick();
    }
    EXPECT_EQ(prints(), (QStringList{u"POST /printers/44332/queue?id=5"_s, u"POST /printers/44332/queue?id=6"_s,
                                     u"POST /printers/44332/queue?id=7"_s}))
        << "each new job once, in list order, although every result holds it";
    // Jobs 1 and 2 are neither handled nor shown as rows: of the five jobs fetched, three count as
    // copies.
    EXPECT_EQ(list()->handledIds(), (QSet<qint64>{5, 6, 7}));
    EXPECT_EQ(list()->model().rowCount(), 3);
    EXPECT_EQ(window.findChild<QLabel*>(u"scanSubtitle"_s)->text(), u"3 Kopien in der Liste"_s);
}

// A printed copy leaves the job list, so the list explains itself again; each copy is confirmed.
TEST_F(ScanListTest, EveryCopyPrintedIsConfirmedWithItsDocumentAndPrice) {
    open(2);
    snacks.clear();
    setJobs({1, 2, 5});
    tick();
    ASSERT_EQ(prints(), QStringList{u"POST /printers/44332/queue?id=5"_s});
    ASSERT_TRUE(test::eventually([&] { return !snacks.texts().isEmpty(); }));
    EXPECT_EQ(snacks.texts(), QStringList{u"„scan5.pdf“ wird an Drucker 44332 gedruckt: 0.10€"_s});
    EXPECT_EQ(snacks.entries().first().duration, 4s);
    setJobs({1, 2});
    tick();
    EXPECT_TRUE(window.findChild<QWidget*>(u"scanExplanation"_s)->isVisible())
        << "the printed copy is no longer in the job list";
}

TEST_F(ScanListTest, CopyListOpenedBeforeTheFirstFetchPrintsNoneOfTheJobsItFinds) {
    session = std::make_unique<Session>(scope, clock, &backend);
    auto mode = makeUnit<JoblistModeBloc>();
    navigator = new Navigator;
    navigator->push(new JoblistScanList(scope, session->units(), 44332, true, *mode));
    window.setCentralWidget(navigator);
    window.show();
    JoblistBloc& jobs = session->units().joblist;
    jobs.onRefresh();
    ASSERT_TRUE(settled());
    EXPECT_TRUE(prints().isEmpty()) << "the jobs of the first fetch were there before";
    setJobs({1, 2, 5});
    jobs.onRefresh();
    ASSERT_TRUE(settled());
    EXPECT_EQ(prints(), QStringList{u"POST /printers/44332/queue?id=5"_s});
}

TEST_F(ScanListTest, ScanListExplainsUntilTheFirstScanAndPrintsOnlyOnRequest) {
    open(1);
    EXPECT_FALSE(list()->isCopyList());
    auto* explanation = window.findChild<QWidget*>(u"scanExplanation"_s);
    EXPECT_TRUE(explanation->isVisible());
    EXPECT_TRUE(window.findChild<QLabel*>(u"scanExplanationText"_s)->text().startsWith(u"Es sind noch keine Scans"_s));
    EXPECT_EQ(window.findChild<QLabel*>(u"scanDevice"_s)->text(), u"44332"_s);

    setJobs({1, 2, 9});
    tick();
    tick();
    // The same widget is checked before and after: it is hidden once job 9 arrives, while the old
    // jobs 1 and 2 did not hide it.
    EXPECT_FALSE(explanation->isVisible());
    EXPECT_EQ(list()->model().rowCount(), 1);
    EXPECT_TRUE(prints().isEmpty()) << "the scan list prints nothing by itself";

    QListView* rows = list()->view();
    const QRect row = rows->visualRect(rows->model()->index(0, 0));
    // `visualRect()` is in viewport coordinates, so the click goes to the viewport. It must hit
    // the leading part of the row, which prints; a click on the middle of the row opens the job's
    // details.
    QTest::mouseClick(rows->viewport(), Qt::LeftButton, {}, JoblistTile::leadingRect(row).center());
    ASSERT_TRUE(test::eventually([&] { return prints() == QStringList{u"POST /printers/44332/queue?id=9"_s}; }));
}

// A reservation by someone else, reported by either unit.
struct ReservedCase {
    const char* name;
    // True: the reservation sent at opening is refused. False: the reservation succeeds and a
    // later fetch of the job list is refused.
    bool fromQueue;
};

class ScanListReserved : public ScanListTest, public testing::WithParamInterface<ReservedCase> {};

TEST_P(ScanListReserved, EndsTheModeWithTheMessage) {
    // The order differs on purpose. The queue must refuse before `open()`, which sends the
    // reservation, whereas the job list may refuse only afterwards, since `open()` waits for two
    // rows from a successful fetch.
    if (GetParam().fromQueue) {
        queueStatus = 423;
        open(2);
    } else {
        open(2);
        jobsStatus = 423;
        tick();
    }
    ASSERT_TRUE(test::eventually([&] { return page->mode() == JoblistMode::print; }));
    EXPECT_TRUE(snacks.texts().contains(kReserved)) << snacks.texts().join(u" | "_s).toStdString();
    // The mode changes first and the widgets may follow later, so the swap of the lists is waited
    // for separately.
    EXPECT_TRUE(test::eventually([&] { return list() == nullptr && page->printList() != nullptr; }));
}

INSTANTIATE_TEST_SUITE_P(Units, ScanListReserved,
                         testing::Values(ReservedCase{"PrintQueue", true}, ReservedCase{"JobList", false}),
                         test::CaseName());

TEST_F(ScanListTest, ARowMenuOpenWhenTheModeEndsGoesWithTheList) {
    open(1);
    setJobs({1, 2, 9}); // a new scan
    tick();
    JoblistScanList* scans = list();
    ASSERT_EQ(scans->model().rowCount(), 1);
    const QPoint row = scans->view()->visualRect(scans->model().index(0)).center();
    // The event is sent to the list and not to its viewport, so the row's centre is converted to
    // the list's coordinates.
    const QPoint at = scans->view()->viewport()->mapTo(scans, row);
    QContextMenuEvent event(QContextMenuEvent::Mouse, at, scans->mapToGlobal(at));
    // `sendEvent()` returns only after the handler has finished. The menu must therefore open
    // without a nested event loop, or the test would stay here until it closed.
    QCoreApplication::sendEvent(scans, &event);
    auto* menu = window.findChild<QMenu*>(u"scanRowMenu"_s);
    ASSERT_TRUE(menu && menu->isVisible()) << "open while the program goes on";
    // The printer is taken by someone else while the menu is up.
    jobsStatus = 423;
    // From here on `scans` and `menu` may point to deleted widgets, so the checks below look
    // everything up again.
    tick();
    ASSERT_TRUE(test::eventually([&] { return page->mode() == JoblistMode::print; }));
    EXPECT_TRUE(test::eventually([&] { return list() == nullptr && page->printList() != nullptr; }));
    EXPECT_EQ(window.findChild<QMenu*>(u"scanRowMenu"_s), nullptr);
}

TEST_F(ScanListTest, PullingTheListDownRefreshes) {
    open(2);
    // Drops the requests made while opening, so the counts of exactly 1 below belong to the pull
    // alone. The clock stands still meanwhile, so the poll adds nothing.
    backend.clearCalls();
    QWidget* rows = list()->view()->viewport();
    const QPoint start(40, 10);
    QTest::mousePress(rows, Qt::LeftButton, {}, start);
    for (int dy = 10; dy <= JoblistSlidable::kPullDistance; dy += 10) {
        // A drag needs move events whose held buttons include the left one, while the changed
        // button is `NoButton`. The pointer goes down in steps of 10 pixels, and the release lies
        // exactly `kPullDistance` below the start.
        QMouseEvent move(QEvent::MouseMove, start + QPoint(0, dy), rows->mapToGlobal(start + QPoint(0, dy)),
                         Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(rows, &move);
    }
    QTest::mouseRelease(rows, Qt::LeftButton, {}, start + QPoint(0, JoblistSlidable::kPullDistance));
    EXPECT_TRUE(test::eventually([&] { return backend.count(u"GET /jobs/queue"_s) == 1; }));
    EXPECT_TRUE(test::eventually([&] { return backend.count(u"GET /user"_s) == 1; }));
}

TEST_F(ScanListTest, UploadErrorsAreNotAnsweredWhileTheUploadButtonIsAway) {
    open(2);
    backend.on(u"POST"_s, u"/jobs/queue"_s, 400);
    units().upload.onUpload("%PDF-1.4", u"a.pdf"_s, {}); // a spooled document, say
    // Makes sure the upload was really sent and its refusal handled before the absence of a
    // message is checked. The extra second and the drained events give a delayed message time to
    // show.
    ASSERT_TRUE(test::eventually([&] { return backend.count(u"POST /jobs/queue?filename=a.pdf"_s) == 1; }));
    ASSERT_TRUE(test::settled(units().upload));
    clock.advance(1s);
    test::drainEvents();
    EXPECT_TRUE(snacks.texts().filter(u"hochgeladene Datei"_s).isEmpty())
        << snacks.texts().join(u" | "_s).toStdString();
}

// Refused fetches of the job list while the scan list is open.
struct JoblistErrorCase {
    const char* name;
    int status;
    const char* message; // empty: none
    // True if the refusal closes the screens above the home screen, leaving a navigator depth of
    // 1.
    bool backToFirstPage;
};

class ScanListJoblistErrors : public ScanListTest, public testing::WithParamInterface<JoblistErrorCase> {};

TEST_P(ScanListJoblistErrors, ShowTheirMessageAndFetchAgainAtOnce) {
    const JoblistErrorCase& row = GetParam();
    open(1);
    // Raises the depth to 2; without it, a return to the first page could not be told from staying
    // put.
    navigator->push(new QWidget); // a screen above the home screen
    jobsStatus = row.status;
    const qsizetype fetches = backend.count(u"GET /jobs"_s);
    clock.advance(1s);
    // The clock moves by one poll interval only, so the second fetch can't come from the timer: it
    // is the immediate retry after the refusal.
    ASSERT_TRUE(test::eventually([&] { return backend.count(u"GET /jobs"_s) >= fetches + 2; }))
        << "the refused fetch and the one right after it";
    const QString expected = QString::fromUtf8(row.message);
    // The complete log is compared, so a further message fails the row just as a missing one does.
    EXPECT_EQ(snacks.texts(), expected.isEmpty() ? QStringList() : QStringList{expected});
    EXPECT_EQ(navigator->depth() == 1, row.backToFirstPage);
    EXPECT_EQ(page->mode(), JoblistMode::scan);
}

// 403 and 424 stay silent, 404 also returns to the home screen, and 500 only shows a message. None
// of them ends the scan mode, unlike 423.
INSTANTIATE_TEST_SUITE_P(
    Statuses, ScanListJoblistErrors,
    testing::Values(JoblistErrorCase{"Forbidden", 403, "", false},
                    JoblistErrorCase{"Gone", 404, "Dieser Job war nie da oder ist nicht mehr da. (404)", true},
                    JoblistErrorCase{"FailedDependency", 424, "", false},
                    JoblistErrorCase{"ServerError", 500,
                                     "Ein unbekannter Fehler ist auf der Jobliste aufgetreten. (500)", false}),
    test::CaseName());

TEST_F(ScanListTest, UnknownPrinterKeepsTheListWithItsMessage) {
    // Set before `open()`, because the reservation goes out at opening. A 404 leaves the mode
    // running without a lock, where a 423 would end it.
    queueStatus = 404;
    open(1);
    EXPECT_TRUE(snacks.texts().contains(u"Dieser Drucker konnte nicht im System gefunden werden (404)"_s));
    EXPECT_EQ(page->mode(), JoblistMode::scan);
    EXPECT_FALSE(list()->lockMark()->isLocked());
}

TEST_F(ScanListTest, DoubleClickOnTheLockMarkReleasesAndReservesAgain) {
    open(1);
    setJobs({1, 2, 9});
    tick();
    LockMark* mark = list()->lockMark();
    // A double click acts on the mark's current state, so the reservation must have arrived first:
    // a locked mark sends the DELETE, an unlocked one a new POST.
    ASSERT_TRUE(test::eventually([&] { return mark->isVisible() && mark->isLocked(); }));
    QTest::mouseDClick(mark, Qt::LeftButton);
    ASSERT_TRUE(test::eventually([&] { return !mark->isLocked(); }));
    EXPECT_EQ(backend.count(u"DELETE /printers/44332/queue"_s), 1);
    const qsizetype before = locks();
    QTest::mouseDClick(mark, Qt::LeftButton);
    ASSERT_TRUE(test::eventually([&] { return mark->isLocked(); }));
    EXPECT_EQ(locks(), before + 1);
}

TEST_F(ScanListTest, HeartbeatRenewsTheReservationEveryFiftySeconds) {
    open(1);
    const qsizetype atOpening = locks();
    // Checks both sides of the limit: nothing new after 49 seconds, exactly one more reservation
    // at 50. Settling in between lets a request sent too early show up in the count.
    clock.advance(49s);
    ASSERT_TRUE(settled());
    EXPECT_EQ(locks(), atOpening);
    clock.advance(1s);
    ASSERT_TRUE(test::eventually([&] { return locks() == atOpening + 1; }));
}

// The ways in which the printer of an open copy list ends.
enum class PrinterEnd {
    OtherPrinterRefused, // the scan tab, and a printer that someone else holds
    OtherPrinterTaken,   // the scan tab, and a free printer
    SameTabOtherPrinter, // the copy tab again, and another printer
    PrintTab,
    Back,
    JobOpened,
    ScreenClosed,
    Logout,
};

struct PrinterEndCase {
    const char* name;
    PrinterEnd end;
    bool lockOnItsWay; // the first reservation has no answer yet when the printer ends
    JoblistMode modeAfter;
};

class ScanListPrinterEnds : public ScanListTest, public testing::WithParamInterface<PrinterEndCase> {
protected:
    qsizetype indexOf(const QString& call) const { return backend.calls().indexOf(call); }
};

TEST_P(ScanListPrinterEnds, ReleasesItOnceBeforeAnythingElseIsReserved) {
    const PrinterEndCase& row = GetParam();
    backend.on(u"POST"_s, u"/printers/10001/queue"_s, 423);
    backend.on(u"POST"_s, u"/printers/10002/queue"_s, 202, "8");
    backend.on(u"POST"_s, u"/user/logout"_s, 205);
    if (row.lockOnItsWay) {
        backend.hold(u"POST"_s, u"/printers/44332/queue"_s);
    }
    open(2, !row.lockOnItsWay);
    ASSERT_TRUE(test::eventually([&] { return locks() == 1; }));
    if (!row.lockOnItsWay) {
        ASSERT_TRUE(test::eventually([&] { return list()->lockMark()->isLocked(); }));
    }

    switch (row.end) {
    case PrinterEnd::OtherPrinterRefused:
        scanner->setResult(QrScanText{u"10001"_s});
        page->tapTab(1);
        break;
    case PrinterEnd::OtherPrinterTaken:
        scanner->setResult(QrScanText{u"10002"_s});
        page->tapTab(1);
        break;
    case PrinterEnd::SameTabOtherPrinter:
        scanner->setResult(QrScanText{u"10002"_s});
        QTest::mouseClick(page->findChild<QTabBar*>(u"modeTabs"_s), Qt::LeftButton, {},
                          page->findChild<QTabBar*>(u"modeTabs"_s)->tabRect(2).center());
        break;
    case PrinterEnd::PrintTab:
        page->tapTab(0);
        break;
    case PrinterEnd::Back:
        page->onBack();
        break;
    case PrinterEnd::JobOpened:
        setJobs({1, 2, 11});
        tick();
        tick();
        ASSERT_EQ(list()->model().rowCount(), 1);
        list()->openJob(11);
        break;
    case PrinterEnd::ScreenClosed:
        delete page;
        page = nullptr;
        break;
    case PrinterEnd::Logout:
        units().logout();
        break;
    }
    if (row.lockOnItsWay) {
        test::drainEvents();
        backend.release();
    }
    const QString release = u"DELETE /printers/44332/queue"_s;
    ASSERT_TRUE(test::eventually([&] { return backend.count(release) == 1; }))
        << backend.calls().join(u", "_s).toStdString();
    ASSERT_TRUE(settled());
    ASSERT_TRUE(test::settled(units().auth));
    test::drainEvents();
    EXPECT_EQ(backend.count(release), 1) << "released once";
    EXPECT_GT(indexOf(release), indexOf(u"POST /printers/44332/queue"_s)) << "after the reservation it ends";
    for (const QString& later :
         {u"POST /printers/10001/queue"_s, u"POST /printers/10002/queue"_s, u"POST /user/logout"_s}) {
        if (backend.count(later) > 0) {
            EXPECT_LT(indexOf(release), indexOf(later)) << "before " << later.toStdString();
        }
    }
    EXPECT_EQ(backend.count(u"DELETE /printers/10001/queue"_s), 0) << "a printer held by someone else is not ours";
    EXPECT_EQ(backend.count(u"POST /user/logout"_s), row.end == PrinterEnd::Logout ? 1 : 0);
    if (page) {
        EXPECT_EQ(page->mode(), row.modeAfter);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Ends, ScanListPrinterEnds,
    testing::Values(PrinterEndCase{"OtherPrinterRefused", PrinterEnd::OtherPrinterRefused, false, JoblistMode::print},
                    PrinterEndCase{"OtherPrinterTaken", PrinterEnd::OtherPrinterTaken, false, JoblistMode::scan},
                    PrinterEndCase{"SameTabOtherPrinter", PrinterEnd::SameTabOtherPrinter, false, JoblistMode::copy},
                    PrinterEndCase{"PrintTab", PrinterEnd::PrintTab, false, JoblistMode::print},
                    PrinterEndCase{"PrintTabWhileTheLockIsOnItsWay", PrinterEnd::PrintTab, true, JoblistMode::print},
                    PrinterEndCase{"Back", PrinterEnd::Back, false, JoblistMode::print},
                    PrinterEndCase{"JobOpened", PrinterEnd::JobOpened, false, JoblistMode::print},
                    PrinterEndCase{"ScreenClosed", PrinterEnd::ScreenClosed, false, JoblistMode::print},
                    PrinterEndCase{"ScreenClosedWhileTheLockIsOnItsWay", PrinterEnd::ScreenClosed, true,
                                   JoblistMode::print},
                    PrinterEndCase{"Logout", PrinterEnd::Logout, false, JoblistMode::copy}),
    test::CaseName());

TEST_F(ScanListTest, TheLogoutWaitsForTheReleaseToBeAnswered) {
    backend.on(u"POST"_s, u"/user/logout"_s, 205);
    open(2);
    backend.hold(u"DELETE"_s, u"/printers/44332/queue"_s);
    units().logout();
    ASSERT_TRUE(test::eventually([&] { return backend.count(u"DELETE /printers/44332/queue"_s) == 1; }));
    test::drainEvents();
    EXPECT_EQ(backend.count(u"POST /user/logout"_s), 0) << "the token must still be valid for the release";
    backend.release();
    EXPECT_TRUE(test::eventually([&] { return backend.count(u"POST /user/logout"_s) == 1; }));
}

TEST_F(ScanListTest, TheLogoutWaitsForTheReleaseAMomentAtMost) {
    backend.on(u"POST"_s, u"/user/logout"_s, 205);
    open(2);
    backend.hold(u"DELETE"_s, u"/printers/44332/queue"_s);
    units().logout();
    ASSERT_TRUE(test::eventually([&] { return backend.count(u"DELETE /printers/44332/queue"_s) == 1; }));
    clock.advance(2900ms);
    test::drainEvents();
    EXPECT_EQ(backend.count(u"POST /user/logout"_s), 0);
    clock.advance(100ms);
    EXPECT_TRUE(test::eventually([&] { return backend.count(u"POST /user/logout"_s) == 1; }));
    backend.release();
}

TEST_F(ScanListTest, TheAnswerForThePrinterBeforeDoesNotEndTheNextList) {
    open(2);
    // The heartbeat's renewal is on its way when the user chooses another printer, and is refused.
    backend.hold(u"POST"_s, u"/printers/44332/queue"_s);
    queueStatus = 423;
    clock.advance(50s);
    ASSERT_TRUE(test::eventually([&] { return locks() == 2; }));
    backend.on(u"POST"_s, u"/printers/10002/queue"_s, 202, "8");
    scanner->setResult(QrScanText{u"10002"_s});
    page->tapTab(1);
    ASSERT_TRUE(test::eventually([&] { return list() && !list()->isCopyList(); }));
    test::drainEvents();
    backend.release();
    ASSERT_TRUE(test::eventually([&] { return backend.count(u"POST /printers/10002/queue"_s) == 1; }));
    ASSERT_TRUE(settled());
    test::drainEvents();
    ASSERT_EQ(page->mode(), JoblistMode::scan);
    EXPECT_TRUE(list()->lockMark()->isLocked());
    EXPECT_FALSE(snacks.texts().contains(kReserved)) << snacks.texts().join(u" | "_s).toStdString();
}

TEST_F(ScanListTest, TappingAScanOpensItsDetailsAndBackShowsThePrintList) {
    open(1);
    setJobs({1, 2, 9});
    tick();
    ASSERT_EQ(list()->model().rowCount(), 1);
    QListView* rows = list()->view();
    QTest::mouseClick(rows->viewport(), Qt::LeftButton, {}, rows->visualRect(rows->model()->index(0, 0)).center());
    ASSERT_TRUE(test::eventually([&] { return qobject_cast<JobdetailsPage*>(navigator->top()); }));
    EXPECT_EQ(qobject_cast<JobdetailsPage*>(navigator->top())->jobId(), 9);
    // Opening the details already ends the scan mode, before the user goes back.
    ASSERT_TRUE(test::eventually([&] { return page->mode() == JoblistMode::print; }));
    const qsizetype fetches = backend.count(u"GET /jobs"_s);
    clock.advance(3s);
    ASSERT_TRUE(settled());
    // One further fetch is tolerated, as it may belong to the change of mode. A poll still running
    // would have added three in these three seconds.
    EXPECT_LE(backend.count(u"GET /jobs"_s), fetches + 1) << "the forced poll has stopped";
    navigator->pop();
    EXPECT_TRUE(page->printList());
}

} // namespace
} // namespace quirevo
