#include <QAbstractButton>
#include <QApplication>
#include <QClipboard>
#include <QDialog>
#include <QGuiApplication>
#include <QLabel>
#include <QListView>
#include <QMainWindow>
#include <QMap>
#include <QMenu>
#include <QPushButton>
#include <QScrollBar>
#include <QTabBar>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include "app_settings.h"
#include "auth/auth_bloc.h"
#include "blocs/camera_bloc.h"
#include "blocs/locale_bloc.h"
#include "blocs/theme_bloc.h"
#include "case_name.h"
#include "drain_events.h"
#include "eventually.h"
#include "exceptions/api_exception.h"
#include "fake_clock.h"
#include "fake_db_store.h"
#include "fake_qr_scanner.h"
#include "fake_url_opener.h"
#include "joblist/joblist_bloc.h"
#include "models/transaction.h"
#include "pages/drawer/main_drawer.h"
#include "pages/joblist/credit_text.h"
#include "pages/joblist/job_list_model.h"
#include "pages/joblist/job_texts.h"
#include "pages/joblist/joblist_job_list.h"
#include "pages/joblist/joblist_page.h"
#include "pages/joblist/joblist_slidable.h"
#include "pages/joblist/joblist_tile.h"
#include "platform/package_info.h"
#include "platform/plugin_registry.h"
#include "print_queue/print_queue_bloc.h"
#include "routing_backend.h"
#include "run_task.h"
#include "session.h"
#include "session_screen_fixture.h"
#include "snack_bar_log.h"
#include "user/user_bloc.h"
#include "widgets/navigator.h"

namespace quirevo {
namespace {

using test::PrintTo;

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

// Three jobs as the service lists them, oldest first. Job 2 has neither a display name nor a
// file name; job 3 prints 3 pages twice in colour on A3 and is kept.
const QByteArray kJobs =
    R"([{"id":1,"timestamp":1700000000,"info":{"filename":"bericht.pdf","pagecount":4,"colored":0},)"
    R"("options":{"copies":1,"keep":false,"color":false,"a3":false,"displayname":"Bericht"}},)"
    R"({"id":2,"timestamp":1700000100,"info":{"filename":"","pagecount":1},"options":{"copies":1}},)"
    R"({"id":3,"timestamp":1700000200,"info":{"filename":"plakat.pdf","pagecount":3,"colored":3},)"
    R"("options":{"copies":2,"keep":true,"color":true,"a3":true,"range":"","duplex":0,"nup":1}}])";
// The credit is in cents, so 1250 is shown as 12.50€. The empty email makes the drawer show its
// replacement text.
const QByteArray kUser = R"({"name":"demo","email":"","id":1,"card":1,"pin":1,"credit":1250,"tokens":1,"token_id":1})";

// Opens the screen in a fresh session per test and offers waits and row gestures on top of the
// shared session fixture. A test calls open() first, then showsRows(), and uses the row helpers
// after that, because they need a print list that exists and is filled.
class JoblistPageTest : public test::SessionScreenTest {
protected:
    // The usual replies are set before a test body runs. A body that sets the same route again
    // before open() replaces them for the first fetch, as the tests with one job or an empty list
    // do.
    JoblistPageTest() {
        backend.on(u"GET"_s, u"/jobs"_s, 200, kJobs);
        backend.on(u"GET"_s, u"/user"_s, 200, kUser);
        backend.on(u"GET"_s, u"/jobs/queue"_s, 200, "[]");
    }
    // Tests that delete the navigator themselves end here too, which is why they set navigator and
    // page to null: no dangling pointer may be left for the teardown.
    ~JoblistPageTest() override { close(); }

    // The session has to be started first, since the page is built from its scope and units. After
    // close() it can be called again within one test, which the price notice test uses to visit
    // the screen three times on the same store.
    void open(TargetPlatform platform = TargetPlatform::Linux) {
        startSession(platform, false, false);
        page = push(new JoblistPage(scope, units()));
    }
    // Forgets the page before the session ends, because the pointer is not valid beyond the
    // screen.
    void close() {
        page = nullptr;
        closeSession();
    }
    // Waits until the print list shows `rows` rows.
    bool showsRows(int rows) {
        // The print list is looked up anew on each poll: it is null while the screen is in another
        // mode and is a new object after the return to the print mode.
        return QTest::qWaitFor([&] { return page->printList() && page->printList()->model().rowCount() == rows; },
                               3000);
    }
    // A missing and a hidden message both give an empty string, so a case that expects no message
    // can be compared in the same way as one that expects a text.
    QString snackText() const {
        auto* snack = find<QLabel>(u"snackBar"_s);
        return snack && snack->isVisible() ? snack->text() : QString();
    }
    // Dereferences the print list unchecked, so it may be called only in the print mode.
    QListView* rows() const { return page->printList()->view(); }
    // Gives viewport coordinates, as visualRect() does, so events at this point must go to the
    // viewport and not to the view. Row 0 is the newest job: with the three standard jobs, row 0
    // is job 3 and row 2 is job 1.
    QPoint rowCentre(int row) const { return rows()->visualRect(rows()->model()->index(row, 0)).center(); }
    void clickRow(int row, Qt::KeyboardModifiers modifiers = {}) {
        QTest::mouseClick(rows()->viewport(), Qt::LeftButton, modifiers, rowCentre(row));
    }
    // Compares the size alone and returns at once if it already fits. Waiting for 0 proves
    // something only after a selection was seen before.
    bool waitForSelection(qsizetype count) {
        return QTest::qWaitFor([&] { return page->selectedIds().size() == count; }, 2000);
    }
    // Counts calls recorded so far, including those from opening the screen. To prove a fresh
    // call, a test either clears the record first or takes the count before and waits for one
    // more. More calls than asked for also pass, so exact numbers need their own check.
    bool waitForCall(const QString& call, qsizetype times = 1) {
        return QTest::qWaitFor([&] { return backend.count(call) >= times; }, 2000);
    }

    // Belongs to the navigator once pushed and goes with it; null before open() and after close().
    JoblistPage* page = nullptr;
};

// The display name wins, then the file name, then the placeholder. An empty display name counts as
// none, which the middle step shows with an option that is present but empty.
TEST(JobTexts, TitleFallsBackToTheFileNameThenToOhneTitel) {
    Job job;
    EXPECT_EQ(jobTitle(job), u"Ohne Titel"_s) << "no info and no options";
    job.info = JobInfo{.filename = u"a.pdf"_s};
    job.options = JobOptions{.displayname = u""_s};
    EXPECT_EQ(jobTitle(job), u"a.pdf"_s);
    job.options->displayname = u"Mein Titel"_s;
    EXPECT_EQ(jobTitle(job), u"Mein Titel"_s);
}

// Checks the singular at exactly one job, amounts given in cents (1250 becomes 12.50€) and pages
// multiplied by copies: 3 pages in 2 copies are 6.
TEST(JobTexts, CountsSelectionsCreditsPagesAndDates) {
    EXPECT_EQ(selectionText(1), u"1 Job ausgewählt"_s);
    EXPECT_EQ(selectionText(2), u"2 Jobs ausgewählt"_s);
    EXPECT_EQ(euroText(1250), u"12.50€"_s);
    EXPECT_EQ(euroText(0), u"0.00€"_s);
    Job job;
    EXPECT_EQ(printedPageCount(job), 0) << "a job without info has no pages";
    job.info = JobInfo{.pagecount = 3};
    job.options = JobOptions{.copies = 2};
    EXPECT_EQ(printedPageCount(job), 6);
    // The afternoon stays the afternoon: a 24-hour clock.
    const QDateTime afternoon(QDate(2026, 3, 5), QTime(14, 30));
    // The expected time is local and goes through seconds since the epoch, so the text has to be
    // local time again. That keeps the check independent of the machine's time zone.
    EXPECT_EQ(jobDateText(afternoon.toSecsSinceEpoch()), u"05.03.2026 14:30"_s);
}

// Walks through the combinations: 2 coloured pages with the option off give no mark, with the
// option on they do, and 0 coloured pages with the option on do not. A3 and kept show up even
// while the colour mark is off.
TEST(JobTexts, ColourMarkNeedsColouredPagesAndTheColourOption) {
    Job job;
    EXPECT_FALSE(jobMarks(job).colour);
    job.info = JobInfo{.colored = 2};
    job.options = JobOptions{.color = false, .a3 = true, .keep = true};
    EXPECT_FALSE(jobMarks(job).colour);
    EXPECT_TRUE(jobMarks(job).a3);
    EXPECT_TRUE(jobMarks(job).kept);
    job.options->color = true;
    EXPECT_TRUE(jobMarks(job).colour);
    job.info->colored = 0;
    EXPECT_FALSE(jobMarks(job).colour);
}

TEST(JobListModel, ShowsTheNewestFirstAndChangesOnlyTheRowThatChanged) {
    test::FakeClock clock;
    JobListModel model(clock);
    auto jobs = std::make_shared<JobList>();
    for (qint64 id = 1; id <= 5; ++id) {
        jobs->append(Job{.id = id, .timestamp = id, .info = JobInfo{.pagecount = 1}, .options = JobOptions::fresh()});
    }
    model.setJobs(jobs);
    ASSERT_EQ(model.rowCount(), 5);
    EXPECT_EQ(model.jobAt(0)->id, 5);
    EXPECT_EQ(model.rowOf(1), 4);

    QList<std::pair<int, int>> changed;
    int resets = 0;
    QObject::connect(&model, &QAbstractItemModel::dataChanged, [&](const QModelIndex& from, const QModelIndex& to) {
        changed.append({from.row(), to.row()});
    });
    QObject::connect(&model, &QAbstractItemModel::modelReset, [&] { ++resets; });
    auto next = std::make_shared<JobList>(*jobs);
    (*next)[1].options->copies = 4; // job 2, row 3
    model.setJobs(next);
    EXPECT_EQ(changed, (QList<std::pair<int, int>>{{3, 3}}));
    EXPECT_EQ(resets, 0);

    model.setJobs(next);
    EXPECT_EQ(changed.size(), 1) << "the same list again changes nothing";

    auto fewer = std::make_shared<JobList>(*next);
    fewer->removeAt(0);
    model.setJobs(fewer);
    EXPECT_EQ(model.rowCount(), 4);
    EXPECT_EQ(model.rowOf(1), -1);
    EXPECT_EQ(model.rowOf(2), 3);
}

TEST_F(JoblistPageTest, ShowsTheJobsNewestFirstWithTheirTitlesCountsAndTheCredit) {
    open();
    ASSERT_TRUE(showsRows(3));
    const JobListModel& model = page->printList()->model();
    EXPECT_EQ(model.index(0).data().toString(), u"plakat.pdf"_s);
    EXPECT_EQ(model.index(1).data().toString(), u"Ohne Titel"_s);
    EXPECT_EQ(model.index(2).data().toString(), u"Bericht"_s);
    EXPECT_EQ(printedPageCount(*model.jobAt(0)), 6);
    EXPECT_EQ(find<QLabel>(u"jobsSubtitle"_s)->text(), u"3 Jobs in der Liste"_s);
    // The credit comes with the user refresh every 20 seconds; until then nothing reads as a fact.
    EXPECT_EQ(backend.count(u"GET /user"_s), 0);
    EXPECT_TRUE(find<QLabel>(u"drawerCredit"_s)->isHidden());
    EXPECT_TRUE(find<QLabel>(u"drawerEmail"_s)->isHidden());
    clock.advance(20s);
    EXPECT_TRUE(QTest::qWaitFor([&] { return find<CreditText>(u"creditText"_s)->creditText() == u"12.50€"_s; }, 2000));
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return find<QLabel>(u"drawerCredit"_s)->text() == u"Restliches Guthaben: 12.50€"_s; }, 2000));
    EXPECT_EQ(find<QLabel>(u"drawerEmail"_s)->text(), u"Keine E-Mail eingestellt"_s);
    EXPECT_FALSE(find<QLabel>(u"drawerEmail"_s)->isHidden());
}

TEST_F(JoblistPageTest, OneJobKeepsThePluralInTheHeaderAndAnEmptyListSaysSo) {
    // Replaces the route from the constructor before the screen fetches. Empty options must be
    // accepted as well.
    backend.on(u"GET"_s, u"/jobs"_s, 200, R"([{"id":9,"timestamp":1,"info":{"pagecount":1},"options":{}}])");
    open();
    ASSERT_TRUE(showsRows(1));
    EXPECT_EQ(find<QLabel>(u"jobsSubtitle"_s)->text(), u"1 Jobs in der Liste"_s);

    // The new reply takes effect with the next fetch, so the list has to be refreshed by hand.
    // This also covers going from a filled to an empty list.
    backend.on(u"GET"_s, u"/jobs"_s, 200, "[]");
    page->refresh();
    EXPECT_TRUE(QTest::qWaitFor([&] { return visible(u"emptyText"_s); }, 2000));
}

TEST_F(JoblistPageTest, SelectionTextsTotalsAndSelectAllTwice) {
    open();
    ASSERT_TRUE(showsRows(3));
    // Without a selection it takes the Control key to start one by mouse.
    clickRow(0, Qt::ControlModifier);
    ASSERT_TRUE(waitForSelection(1));
    EXPECT_EQ(find<QLabel>(u"selectionText"_s)->text(), u"1 Job ausgewählt"_s);
    EXPECT_FALSE(visible(u"topBarTitle"_s));
    clickRow(2); // with a selection a plain click toggles too
    ASSERT_TRUE(waitForSelection(2));
    EXPECT_EQ(find<QLabel>(u"selectionText"_s)->text(), u"2 Jobs ausgewählt"_s);
    // Plakat: 3 colour A3 pages × 2 copies; Bericht: 4 black-and-white pages.
    const QDateTime now = clock.now();
    // This list is in the order of the service, oldest first, while the clicks above used rows:
    // index 0 is the report from row 2, index 2 the poster from row 0.
    const JobList& jobs = *session->units().joblist.state()->value;
    // Prices depend on the date, so the estimate uses the same fake clock as the screen.
    const qint64 cents = jobs[0].priceEstimation(now) + jobs[2].priceEstimation(now);
    EXPECT_EQ(find<QLabel>(u"selectionTotal"_s)->text(),
              u"Summe: "_s + QString::number(cents / 100.0, 'f', 2) + u" €"_s);
    // The poster in black and white: 3 A3 pages × 2 copies at 20 instead of 40 cents.
    EXPECT_TRUE(visible(u"selectionSaving"_s));
    // 3 pages × 2 copies × 20 cents are 120 cents, hence 1.20. The report is selected too but adds
    // nothing, since it is printed in black and white anyway.
    EXPECT_EQ(find<QLabel>(u"selectionSaving"_s)->text(), u"In Schwarzweiß 1.20 € günstiger"_s);

    // With two of three selected the first call completes the selection; with everything selected
    // the second call clears it.
    page->selectAll();
    ASSERT_TRUE(waitForSelection(3));
    page->selectAll();
    ASSERT_TRUE(waitForSelection(0));
    EXPECT_TRUE(visible(u"topBarTitle"_s));
    EXPECT_FALSE(visible(u"selectionSaving"_s));
    clickRow(2, Qt::ControlModifier);
    ASSERT_TRUE(waitForSelection(1));
    EXPECT_FALSE(visible(u"selectionSaving"_s)) << "black and white already";
}

TEST_F(JoblistPageTest, TotalsOfPricesAtTheLimitStayAtTheLimit) {
    // 2^31 - 1 pages, each printed 2^31 - 1 times: the price saturates; two of them overflow a sum.
    const QByteArray huge =
        R"([{"id":1,"timestamp":1700000000,"info":{"filename":"a.pdf","pagecount":2147483647,"colored":0},)"
        R"("options":{"copies":2147483647}},)"
        R"({"id":2,"timestamp":1700000100,"info":{"filename":"b.pdf","pagecount":2147483647,"colored":0},)"
        R"("options":{"copies":2147483647}}])";
    // Pages times copies come to about 4.6e18, and a qint64 ends at about 9.2e18, so from three
    // cents a page on the product does not fit any more.
    backend.on(u"GET"_s, u"/jobs"_s, 200, huge);
    open();
    ASSERT_TRUE(showsRows(2));
    page->selectAll();
    ASSERT_TRUE(waitForSelection(2));
    // The expected text is made from the integer limit itself. Dividing by 100.0 as in the test
    // before would not do here, because a double cannot hold 2^63 - 1 exactly.
    const QString most = centsText(std::numeric_limits<qint64>::max());
    EXPECT_EQ(find<QLabel>(u"selectionTotal"_s)->text(), u"Summe: "_s + most + u" €"_s);
}

// Row 0 is job 3, so that is the id expected in the request. The selection has to empty itself
// after the deletion, and Escape has to empty it without sending one.
TEST_F(JoblistPageTest, DeleteKeyDeletesTheSelectionAndEscapeClearsIt) {
    backend.on(u"DELETE"_s, u"/jobs/3"_s, 200);
    open();
    ASSERT_TRUE(showsRows(3));
    clickRow(0, Qt::ControlModifier);
    ASSERT_TRUE(waitForSelection(1));
    rows()->setFocus();
    QTest::keyClick(rows(), Qt::Key_Delete);
    EXPECT_TRUE(waitForCall(u"DELETE /jobs/3"_s));
    EXPECT_TRUE(waitForSelection(0));

    clickRow(1, Qt::ControlModifier);
    ASSERT_TRUE(waitForSelection(1));
    QTest::keyClick(rows(), Qt::Key_Escape);
    EXPECT_TRUE(waitForSelection(0));
    EXPECT_EQ(backend.count(u"DELETE /jobs/2"_s), 0);
}

TEST_F(JoblistPageTest, TabGoesThroughTheScreenAsItReads) {
    open();
    ASSERT_TRUE(showsRows(3));
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    find<QWidget>(u"refresh"_s)->setFocus(Qt::TabFocusReason);
    QStringList order;
    do {
        order.append(QApplication::focusWidget()->objectName());
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    } while (QApplication::focusWidget()->objectName() != u"refresh"_s && order.size() < 50);
    // The top bar, the drawer beside the list, the list's credit and rows, the floating button.
    const QStringList reading{u"refresh"_s,    u"joblistMenu"_s, u"drawer:Guthaben"_s, u"drawer:Logout"_s,
                              u"creditText"_s, u"jobRows"_s,     u"uploadFab"_s};
    QStringList seen;
    for (const QString& name : order) {
        if (reading.contains(name)) {
            seen.append(name);
        }
    }
    EXPECT_EQ(seen, reading) << order.join(u", "_s).toStdString();
}

TEST_F(JoblistPageTest, DeleteAllDismissedDeletesNothingAndJaDeletesAll) {
    backend.on(u"DELETE"_s, u"/jobs"_s, 200);
    open();
    ASSERT_TRUE(showsRows(3));
    // The refusal comes first: the expected count is 0 after it and 1 after the consent. The other
    // way round, a deletion sent by mistake on dismissal would be harder to tell from the wanted
    // one.
    for (const bool consent : {false, true}) {
        page->deleteAll();
        QDialog* dialog = nullptr;
        ASSERT_TRUE(
            QTest::qWaitFor([&] { return (dialog = find<QDialog>(u"alertDialog"_s)) && dialog->isVisible(); }, 2000));
        EXPECT_EQ(dialog->windowTitle(), u"Wirklich alle Jobs löschen?"_s);
        if (consent) {
            QTest::mouseClick(dialog->findChild<QAbstractButton*>(u"alertButton:Ja"_s), Qt::LeftButton);
        } else {
            // Escape closes the dialog without a button, so a dialog without an answer must count
            // as a no.
            QTest::keyClick(dialog, Qt::Key_Escape);
        }
        // The answer reaches the screen when the dialog is gone; a deletion is sent right then.
        EXPECT_TRUE(QTest::qWaitFor([&] { return !find<QDialog>(u"alertDialog"_s); }, 1000));
        // Lets the job list finish its work before counting; a zero read too early would prove
        // nothing.
        EXPECT_TRUE(test::settled(session->units().joblist));
        EXPECT_EQ(backend.count(u"DELETE /jobs"_s), consent ? 1 : 0);
    }
}

TEST_F(JoblistPageTest, ClosingTheScreenWhileADialogAsksEndsTheQuestionQuietly) {
    backend.on(u"DELETE"_s, u"/jobs"_s, 200);
    open();
    ASSERT_TRUE(showsRows(3));
    page->deleteAll();
    ASSERT_TRUE(QTest::qWaitFor([&] { return visible(u"alertDialog"_s); }, 2000));
    delete navigator; // the screen and its dialog go; the waiting question must end, not linger
    navigator = nullptr;
    // The page went with the navigator, so the pointer must not be used by the teardown.
    page = nullptr;
    // Runs what the destroyed dialog has left in the event loop, so a question that wrongly went
    // on would get the chance to send its deletion before the count below.
    test::drainEvents();
    EXPECT_TRUE(test::settled(session->units().joblist));
    EXPECT_EQ(backend.count(u"DELETE /jobs"_s), 0);
}

// One status the job list request can fail with and the message expected for it. The name becomes
// part of the test's name, where gtest wants it unique and made of letters, digits and
// underscores.
struct ErrorCase {
    const char* name;
    int status;
    QString message; // empty: none
};

// Adds the parameter to the page fixture, so the cases share its routes and helpers.
class JoblistErrors : public JoblistPageTest, public testing::WithParamInterface<ErrorCase> {};

TEST_P(JoblistErrors, ShowTheirMessageAndFetchAgainAfterOneSecond) {
    // The very first fetch fails, so the screen has no earlier jobs to show.
    backend.on(u"GET"_s, u"/jobs"_s, GetParam().status);
    open();
    ASSERT_TRUE(waitForCall(u"GET /jobs"_s));
    ASSERT_TRUE(QTest::qWaitFor([&] { return session->units().joblist.state()->error.has_value(); }, 2000));
    ASSERT_TRUE(test::settled(session->units().joblist)); // the screen has seen the error
    // The status follows the message in brackets: for 404 the text is "Dieser Job oder Drucker
    // existiert nicht (404)". A case without a message expects no snack bar at all, not one with
    // just the number.
    const QString expected = GetParam().message.isEmpty()
                                 ? QString()
                                 : GetParam().message + u" ("_s + QString::number(GetParam().status) + u")"_s;
    EXPECT_EQ(snackText(), expected);
    EXPECT_TRUE(visible(u"modeLists"_s)) << "the list stays usable";
    backend.on(u"GET"_s, u"/jobs"_s, 200, kJobs);
    // Taken before the clock moves, so the call waited for can only be the retry. The good reply
    // is set before that as well, or the retry would fail again and the three rows would not
    // appear.
    const qsizetype before = backend.count(u"GET /jobs"_s);
    clock.advance(1s);
    EXPECT_TRUE(waitForCall(u"GET /jobs"_s, before + 1));
    EXPECT_TRUE(showsRows(3));
}

// Two statuses have a text of their own, 502 is passed over in silence but still retried, and 418
// stands for a status without a text of its own, which gets the general one.
INSTANTIATE_TEST_SUITE_P(
    Statuses, JoblistErrors,
    testing::Values(ErrorCase{"NotFound", 404, u"Dieser Job oder Drucker existiert nicht"_s},
                    ErrorCase{"Locked", 423,
                              u"Der ausgewählte Drucker ist gerade von einem anderen Nutzer reserviert."_s},
                    ErrorCase{"BadGateway", 502, {}},
                    ErrorCase{"Teapot", 418, u"Ein unbekannter Fehler ist auf der Jobliste aufgetreten"_s}),
    test::CaseName());

// Garbage or no answer at all: the list stays usable, says which, and tries again.
TEST_F(JoblistPageTest, GarbageOrNoAnswerLeavesTheListUsableWithItsMessage) {
    open();
    ASSERT_TRUE(showsRows(3));
    for (const bool garbage : {true, false}) {
        SCOPED_TRACE(garbage ? "garbage" : "no answer");
        if (garbage) {
            backend.on(u"GET"_s, u"/jobs"_s, 200, "<html>Wartungsarbeiten</html>");
        } else {
            backend.on(u"GET"_s, u"/jobs"_s,
                       [](const ApiRequest&) -> ApiResponse { throw NetworkError(u"connection refused"_s); });
        }
        page->refresh();
        const QString expected =
            garbage ? u"Ein unbekannter Fehler ist auf der Jobliste aufgetreten (0)"_s
                    : u"Der Dienst ist nicht erreichbar. Bitte überprüfe deine Internetverbindung. (0)"_s;
        EXPECT_TRUE(QTest::qWaitFor([&] { return snackText() == expected; }, 2000)) << snackText().toStdString();
        EXPECT_EQ(page->printList()->model().rowCount(), 3) << "the jobs seen before stay";
        backend.on(u"GET"_s, u"/jobs"_s, 200, kJobs);
        const qsizetype before = backend.count(u"GET /jobs"_s);
        clock.advance(1s);
        EXPECT_TRUE(waitForCall(u"GET /jobs"_s, before + 1));
        clock.advance(3s); // the message goes
    }
}

TEST_F(JoblistPageTest, LongPressSelectsAndPullingDownRefreshes) {
    open();
    ASSERT_TRUE(showsRows(3));
    QTest::mousePress(rows()->viewport(), Qt::LeftButton, {}, rowCentre(1));
    // The time passes on the fake clock while the button is down; the test does not really wait.
    clock.advance(JoblistSlidable::kLongPress);
    QTest::mouseRelease(rows()->viewport(), Qt::LeftButton, {}, rowCentre(1));
    ASSERT_TRUE(waitForSelection(1));
    EXPECT_EQ(page->selectedIds().first(), 2)
        << "the long press is the whole gesture: the release does not toggle again";

    // The screen made the same three requests or some of them while opening, so the record is
    // emptied before the pull.
    backend.clearCalls();
    const QPoint top = rowCentre(0);
    QTest::mousePress(rows()->viewport(), Qt::LeftButton, {}, top);
    // Drags down in steps of 10 to 10 pixels past the threshold, as a finger would, and not in one
    // jump. A move event has no button of its own, hence NoButton, but has to list the left button
    // as held to count as a drag.
    for (int dy = 10; dy <= JoblistSlidable::kPullDistance + 10; dy += 10) {
        QMouseEvent move(QEvent::MouseMove, top + QPoint(0, dy), rows()->viewport()->mapToGlobal(top + QPoint(0, dy)),
                         Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(rows()->viewport(), &move);
    }
    QTest::mouseRelease(rows()->viewport(), Qt::LeftButton, {}, top + QPoint(0, JoblistSlidable::kPullDistance + 10));
    EXPECT_TRUE(waitForCall(u"GET /jobs"_s));
    EXPECT_TRUE(waitForCall(u"GET /jobs/queue"_s));
    EXPECT_TRUE(waitForCall(u"GET /user"_s));
    // The one left is job 2 from the long press; the pull started on row 0, which must not have
    // joined it.
    EXPECT_EQ(page->selectedIds().size(), 1) << "a pull is no tap";
}

TEST_F(JoblistPageTest, PullingTheEmptyListRefreshes) {
    backend.on(u"GET"_s, u"/jobs"_s, 200, "[]");
    open();
    ASSERT_TRUE(QTest::qWaitFor([&] { return visible(u"emptyText"_s); }, 2000));
    backend.clearCalls();
    // With no jobs the text is what the user touches, so it has to take the pull itself; the
    // events go to it and not to the list's viewport.
    QWidget* empty = find(u"emptyText"_s);
    const QPoint start(40, 20);
    QTest::mousePress(empty, Qt::LeftButton, {}, start);
    // Goes to the threshold and no further, so reaching the distance exactly must already refresh.
    for (int dy = 10; dy <= JoblistSlidable::kPullDistance; dy += 10) {
        QMouseEvent move(QEvent::MouseMove, start + QPoint(0, dy), empty->mapToGlobal(start + QPoint(0, dy)),
                         Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(empty, &move);
    }
    QTest::mouseRelease(empty, Qt::LeftButton, {}, start + QPoint(0, JoblistSlidable::kPullDistance));
    EXPECT_TRUE(waitForCall(u"GET /jobs"_s));
    EXPECT_TRUE(waitForCall(u"GET /jobs/queue"_s));
    EXPECT_TRUE(waitForCall(u"GET /user"_s));
}

TEST_F(JoblistPageTest, KeyboardRefreshesSelectsAllAndAsksBeforeLeaving) {
    open();
    ASSERT_TRUE(showsRows(3));
    rows()->setFocus();
    // Removes the requests made on opening, so the one for the user can only come from F5.
    backend.clearCalls();
    QTest::keyClick(rows(), Qt::Key_F5);
    EXPECT_TRUE(waitForCall(u"GET /user"_s));
    QTest::keyClick(rows(), Qt::Key_A, Qt::ControlModifier);
    EXPECT_TRUE(waitForSelection(3));
    QTest::keyClick(rows(), Qt::Key_Escape);
    EXPECT_TRUE(waitForSelection(0));

    // True means the page has dealt with the request to go back and the caller should do nothing
    // more. The dialog is open as soon as the call returns, so no waiting is needed.
    EXPECT_TRUE(page->onBack());
    auto* alert = find<QDialog>(u"exitAppAlert"_s);
    ASSERT_TRUE(alert && alert->isVisible()) << "back on the print list asks before the program ends";
    QTest::mouseClick(alert->findChild<QAbstractButton*>(u"no"_s), Qt::LeftButton);
    EXPECT_FALSE(alert->isVisible());
    // Declining leaves the navigator as it was, with the list as its single screen.
    EXPECT_EQ(navigator->depth(), 1);
}

TEST_F(JoblistPageTest, SlideActionsKeepDuplicateAndDelete) {
    backend.on(u"PUT"_s, u"/jobs/3/options"_s, 200);
    backend.on(u"POST"_s, u"/jobs/1"_s, 200);
    backend.on(u"DELETE"_s, u"/jobs/2"_s, 200);
    open();
    ASSERT_TRUE(showsRows(3));
    // Row 0 is job 3 (kept): sliding it from the end side and clicking the first action un-keeps it.
    QListView* view = rows();
    // Half the row's width is the distance dragged to the left, in steps of 20, so the actions are
    // open when the button is released.
    const QRect rect = view->visualRect(view->model()->index(0, 0));
    QTest::mousePress(view->viewport(), Qt::LeftButton, {}, rect.center());
    for (int dx = 10; dx <= rect.width() / 2; dx += 20) {
        QMouseEvent move(QEvent::MouseMove, rect.center() - QPoint(dx, 0),
                         view->viewport()->mapToGlobal(rect.center() - QPoint(dx, 0)), Qt::NoButton, Qt::LeftButton,
                         Qt::NoModifier);
        QApplication::sendEvent(view->viewport(), &move);
    }
    QTest::mouseRelease(view->viewport(), Qt::LeftButton, {}, rect.center() - QPoint(rect.width() / 2, 0));
    // Aims an eighth of the width into the opened half. In a row 400 wide that starts at 0, this
    // is 399 - 200 + 50 = 249, a little right of the middle and on the first action.
    const QPoint keep(rect.right() - rect.width() / 2 + rect.width() / 8, rect.center().y());
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, keep);
    ASSERT_TRUE(waitForCall(u"PUT /jobs/3/options"_s));

    // The drag has been proven once, so the other actions are started directly. Here the argument
    // is a job id, not a row.
    page->printList()->runAction(1, SlideAction::duplicate);
    ASSERT_TRUE(waitForCall(u"POST /jobs/1?image=false"_s));
    // The copy is new to the service, so the upload queue has to be asked again a second later;
    // the count is taken first to tell that request from earlier ones.
    const qsizetype uploadsBefore = backend.count(u"GET /jobs/queue"_s);
    clock.advance(1s);
    EXPECT_TRUE(waitForCall(u"GET /jobs/queue"_s, uploadsBefore + 1));

    page->printList()->runAction(2, SlideAction::remove);
    EXPECT_TRUE(waitForCall(u"DELETE /jobs/2"_s));
}

// The copy shows up in the lists a second later even when the user has left them by then.
TEST_F(JoblistPageTest, ACopyIsFetchedAfterTheListIsGone) {
    open();
    ASSERT_TRUE(showsRows(3));
    page->printList()->runAction(1, SlideAction::duplicate);
    ASSERT_TRUE(waitForCall(u"POST /jobs/1?image=false"_s));
    // Takes the list and its screen away but leaves the session running, so the delayed fetch must
    // depend on the session and not on a widget.
    delete navigator;
    navigator = nullptr;
    page = nullptr;
    // Counted after the screen is gone, so the calls waited for cannot have come from it.
    const qsizetype uploadsBefore = backend.count(u"GET /jobs/queue"_s);
    const qsizetype jobsBefore = backend.count(u"GET /jobs"_s);
    clock.advance(1s);
    EXPECT_TRUE(waitForCall(u"GET /jobs/queue"_s, uploadsBefore + 1));
    EXPECT_TRUE(waitForCall(u"GET /jobs"_s, jobsBefore + 1));
}

// As in the other top bars, the title has the bar's free width, where the theme's alignment places it.
TEST_F(JoblistPageTest, TheTitleTakesTheFreeWidthOfTheTopBar) {
    open();
    ASSERT_TRUE(showsRows(3));
    auto* title = page->findChild<QLabel*>(u"topBarTitle"_s);
    auto* refresh = page->findChild<QToolButton*>(u"refresh"_s);
    ASSERT_TRUE(title && refresh && title->isVisible() && refresh->isVisible());
    EXPECT_LE(title->geometry().left(), 16);
    EXPECT_GE(title->geometry().right(), refresh->geometry().left() - 16)
        << "title ends at " << title->geometry().right() << ", the buttons start at " << refresh->geometry().left();
}

struct RoomBelowCase {
    const char* name;
    int jobs;
    TargetPlatform platform;
};

void PrintTo(const RoomBelowCase& row, std::ostream* os) {
    *os << row.name;
}

QByteArray manyJobs(int count) {
    QByteArray jobs = "[";
    for (int id = 1; id <= count; ++id) {
        jobs += (id > 1 ? "," : "") + QByteArray(R"({"id":)") + QByteArray::number(id) + R"(,"timestamp":)" +
                QByteArray::number(1700000000 + id) + R"(,"info":{"filename":"datei.pdf","pagecount":2},)" +
                R"("options":{"copies":1,"keep":true,"color":false}})";
    }
    return jobs + "]";
}

class JoblistRoomBelow : public JoblistPageTest, public ::testing::WithParamInterface<RoomBelowCase> {};

// The floating buttons lie over the list's lower end: scrolled to its end, the list shows its
// last row above them, and it never scrolls sideways.
TEST_P(JoblistRoomBelow, TheLastRowScrollsClearOfTheFloatingButtons) {
    backend.on(u"GET"_s, u"/jobs"_s, 200, manyJobs(GetParam().jobs));
    open(GetParam().platform);
    ASSERT_TRUE(showsRows(GetParam().jobs));
    auto* fab = page->findChild<QPushButton*>(u"uploadFab"_s);
    ASSERT_TRUE(fab && fab->isVisible());
    QScrollBar* bar = rows()->verticalScrollBar();
    bar->setValue(bar->maximum());
    const QRect last = rows()->visualRect(rows()->model()->index(GetParam().jobs - 1, 0));
    const int lastBottom = rows()->viewport()->mapTo(page, last.bottomLeft()).y();
    const int fabTop = fab->mapTo(page, QPoint(0, 0)).y();
    EXPECT_LT(lastBottom, fabTop) << "the last row ends at " << lastBottom << ", the button starts at " << fabTop;
    EXPECT_LE(rows()->viewport()->mapTo(page, last.bottomLeft()).y(),
              rows()->viewport()->mapTo(page, QPoint(0, rows()->viewport()->height())).y())
        << "the last row is in the list's own area";

    EXPECT_FALSE(rows()->horizontalScrollBar()->isVisible());
    EXPECT_EQ(rows()->horizontalScrollBar()->maximum(), 0);
    EXPECT_LE(last.right(), rows()->viewport()->rect().right()) << "rows are no wider than the list";
}

INSTANTIATE_TEST_SUITE_P(Cases, JoblistRoomBelow,
                         ::testing::Values(RoomBelowCase{"ManyRows", 20, TargetPlatform::Linux},
                                           RoomBelowCase{"ManyRowsAboveThePhoneTabs", 20, TargetPlatform::Android}),
                         test::CaseName());

TEST_F(JoblistPageTest, DesktopHasNoTabsNoPrintButtonAndNoPrintAllEntry) {
    open(TargetPlatform::Linux);
    ASSERT_TRUE(showsRows(3));
    // Both lookups must find nothing: the widgets are not created on the desktop, which is
    // stricter than being hidden.
    EXPECT_FALSE(find<QTabBar>(u"modeTabs"_s));
    EXPECT_FALSE(find(u"printSelected"_s));
    QStringList entries;
    for (QAction* action : find<QMenu>(u"joblistMenuEntries"_s)->actions()) {
        entries.append(action->text());
    }
    // Compares the whole list, so an additional entry fails the test as well.
    EXPECT_EQ(entries, QStringList{u"Alle Jobs löschen"_s});
}

TEST_F(JoblistPageTest, PhonesHaveTheTabsAndThePrintAllEntry) {
    open(TargetPlatform::Android);
    ASSERT_TRUE(showsRows(3));
    auto* tabs = find<QTabBar>(u"modeTabs"_s);
    ASSERT_TRUE(tabs);
    // The tabs stand for the print, scan and copy modes, in this order; tapTab() and the tests
    // below use their indexes.
    EXPECT_EQ(tabs->count(), 3);
    EXPECT_EQ(tabs->tabText(1), u"Scannen"_s);
    QStringList entries;
    for (QAction* action : find<QMenu>(u"joblistMenuEntries"_s)->actions()) {
        entries.append(action->text());
    }
    // The space in front of the second text is part of the entry, and the order of the two is
    // checked too.
    EXPECT_EQ(entries, (QStringList{u"Alle Jobs löschen"_s, u" Alle Jobs drucken"_s}));
}

TEST_F(JoblistPageTest, PriceNoticeShowsOnceBeforeTheChangeAndNeverAfter) {
    // Set before open(), because the page compares the time with the end of the notice when it
    // starts.
    clock.setNow(QDateTime(QDate(2022, 4, 13), QTime(23, 59)));
    open();
    QDialog* dialog = nullptr;
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return (dialog = find<QDialog>(u"alertDialog"_s)) && dialog->isVisible(); }, 2000));
    EXPECT_EQ(dialog->windowTitle(), u"Preiserhöhung ab dem 1.4"_s);
    // The mark is already stored while the dialog is still open, so the notice does not return
    // even if the program ends before the click.
    EXPECT_EQ(store.rows().value(u"alarm_shown"_s), u"true"_s);
    QTest::mouseClick(dialog->findChild<QAbstractButton*>(u"alertButton:Okay"_s), Qt::LeftButton);
    close();

    // The second visit has to read the mark before the absence of a dialog means anything, so the
    // number of reads is noted and the test waits for it to grow.
    int reads = store.settingReads();
    open();
    ASSERT_TRUE(QTest::qWaitFor([&] { return store.settingReads() > reads; }, 2000));
    EXPECT_FALSE(find<QDialog>(u"alertDialog"_s)) << "shown once";
    close();

    // Exactly the end of the period already counts as after it.
    clock.setNow(JoblistPage::priceAlarmEnd());
    backend.clearCalls();
    reads = store.settingReads();
    open();
    // After the change the notice does not even look at the store.
    ASSERT_TRUE(showsRows(3));
    // Gives a late look at the store the chance to happen before the reads are compared; filled
    // rows alone show only that the jobs have arrived.
    test::drainEvents();
    EXPECT_EQ(store.settingReads(), reads);
    EXPECT_FALSE(find<QDialog>(u"alertDialog"_s));
}

TEST_F(JoblistPageTest, DrawerHelpOpensTheBrowserOnTheDesktop) {
    auto opener = std::make_unique<test::FakeUrlOpener>();
    // The registry takes over the opener in the next step, so a plain pointer is kept to ask it
    // later which addresses were opened.
    test::FakeUrlOpener* urls = opener.get();
    plugins.add(u"UrlOpenerPlugin"_s, std::move(opener));
    open();
    QTest::mouseClick(find<QAbstractButton>(u"drawer:Hilfe"_s), Qt::LeftButton);
    ASSERT_EQ(urls->opened().size(), 1);
    EXPECT_EQ(urls->opened().first(), settings.guidePageUrl());
    EXPECT_EQ(navigator->depth(), 1) << "no in-app page on the desktop";
}

TEST_F(JoblistPageTest, DrawerHelpSaysWhenNoProgramOpensItAndOffersTheAddress) {
    auto opener = std::make_unique<test::FakeUrlOpener>();
    opener->setSucceeds(false);
    plugins.add(u"UrlOpenerPlugin"_s, std::move(opener));
    test::SnackBarLog messages(window);
    open();
    QTest::mouseClick(find<QAbstractButton>(u"drawer:Hilfe"_s), Qt::LeftButton);
    const QString address = settings.guidePageUrl().toString(QUrl::FullyEncoded);
    ASSERT_TRUE(test::eventually([&] { return !messages.entries().isEmpty(); }));
    const test::SnackBarLog::Entry said = messages.entries().last();
    EXPECT_EQ(said.text, u"Kein Programm konnte die Adresse %1 öffnen."_s.arg(address));
    EXPECT_EQ(said.action, u"Adresse kopieren"_s);
    QGuiApplication::clipboard()->clear();
    QTest::mouseClick(said.bar->actionButton(), Qt::LeftButton);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), address);
}

TEST_F(JoblistPageTest, DrawerLogoutEndsOnTheFirstScreenAndForgetsTheToken) {
    // A token has to be there beforehand, or its absence at the end would show nothing. The
    // insertion is a task and is run to its end before the session starts.
    test::runTask(store.insertToken(u"dG9rZW4tMQ=="_s));
    backend.on(u"POST"_s, u"/user/logout"_s, 200);
    open();
    QTest::mouseClick(find<QAbstractButton>(u"drawer:Guthaben"_s), Qt::LeftButton);
    ASSERT_EQ(navigator->depth(), 2);
    EXPECT_EQ(navigator->top()->objectName(), u"page:/credit"_s);
    // A third screen makes sure the logout goes all the way back and does not merely close the one
    // on top.
    navigator->push(new QWidget);
    // The drawer of the first screen is covered now; its logout still ends on the first screen.
    QMetaObject::invokeMethod(find<QAbstractButton>(u"drawer:Logout"_s), "click");
    EXPECT_TRUE(QTest::qWaitFor([&] { return navigator->depth() == 1; }, 2000));
    // Waited for on its own, because the token leaves the store asynchronously and may still be
    // there when the first screen is back.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !store.token().has_value(); }, 2000));
    EXPECT_TRUE(waitForCall(u"POST /user/logout"_s));
}

TEST_F(JoblistPageTest, CreditTextOpensTheCreditScreen) {
    open();
    QTest::mouseClick(find<QAbstractButton>(u"creditText"_s), Qt::LeftButton);
    ASSERT_EQ(navigator->depth(), 2);
    EXPECT_EQ(navigator->top()->objectName(), u"page:/credit"_s);
}

TEST_F(JoblistPageTest, AboutNamesThePackageAndItsVersion) {
    // Name, package, version and build number. The dialog joins the last two with a plus sign:
    // 1.2.3+45.
    plugins.add(u"PackageInfoPlugin"_s,
                std::make_unique<PackageInfo>(u"Orbel Quirevo"_s, u"de.orbel.quirevo"_s, u"1.2.3"_s, u"45"_s));
    open();
    find<MainDrawer>(u"drawer"_s)->showAbout();
    auto* about = find<QDialog>(u"aboutDialog"_s);
    ASSERT_TRUE(about);
    EXPECT_TRUE(about->isVisible());
    // The texts are copied before the dialog is closed, since its labels are destroyed together
    // with it.
    QStringList texts;
    for (QLabel* label : about->findChildren<QLabel*>()) {
        texts.append(label->text());
    }
    about->reject();
    EXPECT_TRUE(QTest::qWaitFor([&] { return find<QDialog>(u"aboutDialog"_s) == nullptr; }, 2000))
        << "gone once closed";
    EXPECT_TRUE(texts.contains(u"Paketname: \nde.orbel.quirevo"_s)) << texts.join(u'|').toStdString();
    EXPECT_TRUE(texts.contains(u"\nVersion: \n1.2.3+45"_s)) << texts.join(u'|').toStdString();
}

// Every font the package carries and the libraries it links are listed with their licences,
// not Qt's alone.
TEST_F(JoblistPageTest, LicencesListTheFontsAndLibrariesWithTheirLicences) {
    open();
    find<MainDrawer>(u"drawer"_s)->showAbout();
    auto* about = find<QDialog>(u"aboutDialog"_s);
    ASSERT_TRUE(about);
    QTest::mouseClick(about->findChild<QPushButton*>(u"licences"_s), Qt::LeftButton);
    auto* licences = find<QDialog>(u"licencesDialog"_s);
    ASSERT_TRUE(licences && licences->isVisible());
    auto* list = licences->findChild<QTreeWidget*>(u"licenceList"_s);
    ASSERT_TRUE(list);
    QMap<QString, QString> licenceOf;
    for (int group = 0; group < list->topLevelItemCount(); ++group) {
        for (int row = 0; row < list->topLevelItem(group)->childCount(); ++row) {
            const QTreeWidgetItem* item = list->topLevelItem(group)->child(row);
            licenceOf.insert(item->text(0).section(u' ', 0, 0), item->text(2));
        }
    }
    EXPECT_EQ(licenceOf.value(u"DejaVu"_s), u"Bitstream Vera; die DejaVu-Änderungen sind gemeinfrei"_s);
    for (const QString& font : {u"Noto"_s, u"Source"_s, u"UserAgentIcons"_s}) {
        EXPECT_EQ(licenceOf.value(font), u"SIL Open Font License 1.1"_s) << font.toStdString();
    }
    EXPECT_EQ(licenceOf.value(u"Material"_s), u"Apache License 2.0"_s);
    EXPECT_EQ(licenceOf.value(u"Qt"_s), u"GNU LGPL 3.0"_s);
    for (const QString& library : {u"QCoro"_s, u"QtKeychain"_s, u"HarfBuzz"_s, u"OpenSSL"_s, u"SQLite"_s,
                                   u"ZXing-C++"_s, u"libdeflate"_s, u"simdjson"_s}) {
        EXPECT_FALSE(licenceOf.value(library).isEmpty()) << library.toStdString();
    }
    EXPECT_TRUE(licences->findChild<QPushButton*>(u"aboutQt"_s)) << "Qt's own page is still there";
    EXPECT_TRUE(
        licences->findChild<QLabel*>(u"licenceTexts"_s)->text().contains(u"/usr/share/doc/orbel-quirevo/copyright"_s));
    licences->accept();
    about->reject();
}

// Phones choose a printer by its QR code; the scanner here answers 44332.
class JoblistPhoneTest : public JoblistPageTest {
protected:
    // Keeps a plain pointer to the fake and hands the fake itself to the registry before a test
    // opens the screen. Tests can change the answer later through the pointer, also between two
    // scans.
    JoblistPhoneTest() {
        auto fake = std::make_unique<test::FakeQrScanner>();
        scanner = fake.get();
        scanner->setResult(QrScanText{u"44332"_s});
        plugins.add(u"QrScannerPlugin"_s, std::move(fake));
    }
    // Borrowed from the plugin registry, which owns the fake.
    test::FakeQrScanner* scanner = nullptr;
};

TEST_F(JoblistPhoneTest, PrintSelectedSendsEachJobToTheScannedPrinterAndClearsTheSelection) {
    backend.on(u"POST"_s, u"/printers/44332/queue"_s, 202);
    open(TargetPlatform::Android);
    ASSERT_TRUE(showsRows(3));
    // Selecting everything and then taking job 2 out again leaves 1 and 3, a selection with a gap,
    // so the order and the omission can be checked together.
    page->selectAll(); // 1, 2, 3 in list order
    ASSERT_TRUE(waitForSelection(3));
    clickRow(1); // job 2 leaves the selection
    ASSERT_TRUE(waitForSelection(2));
    QTest::mouseClick(find<QAbstractButton>(u"printSelected"_s), Qt::LeftButton);
    // Job 3 is the last one to be sent; once its request is there, the whole record can be
    // compared.
    EXPECT_TRUE(waitForCall(u"POST /printers/44332/queue?id=3"_s));
    EXPECT_TRUE(waitForSelection(0));
    EXPECT_EQ(backend.calls().filter(u"/printers/"_s),
              (QStringList{u"POST /printers/44332/queue?id=1"_s, u"POST /printers/44332/queue?id=3"_s}))
        << "in selection order, job 2 not";
    // The printer is asked for once for the whole selection, not once per job.
    EXPECT_EQ(scanner->scans(), 1);
}

TEST_F(JoblistPhoneTest, ARowsPrintButtonSendsTheJobAndWritesTheDevice) {
    backend.on(u"POST"_s, u"/printers/44332/queue"_s, 202);
    open(TargetPlatform::Android);
    ASSERT_TRUE(showsRows(3));
    // The capture has to start before the signal, and it is ended before the first check below, so
    // the output is released and a failure can be read in the normal log.
    testing::internal::CaptureStdout();
    // The signal carries the job id, so 3 is the poster in row 0.
    emit page->printList()->leadingRequested(3);
    const bool printed = waitForCall(u"POST /printers/44332/queue?id=3"_s);
    const QString console = QString::fromStdString(testing::internal::GetCapturedStdout());
    EXPECT_TRUE(printed);
    EXPECT_TRUE(console.contains(u"device id: 44332\n"_s)) << console.toStdString();
}

// One stored threshold for the question before an expensive print, and whether the poster reaches
// it.
struct GuardCase {
    const char* name;
    QString from; // the stored amount in cents; empty: the guard is off
    bool asks;
};

class SpendingGuardTest : public JoblistPhoneTest, public testing::WithParamInterface<GuardCase> {};

// The poster costs 2.40 €: 3 colour A3 pages, 2 copies. The account holds 12.50 €.
TEST_P(SpendingGuardTest, AsksFromTheAmountOnAndPrintsOnlyWhenConfirmed) {
    backend.on(u"POST"_s, u"/printers/44332/queue"_s, 202);
    // A null string writes no setting at all, so this case covers a store that has never seen the
    // option. The others are stored before open(), ready for the session.
    if (!GetParam().from.isNull()) {
        QCoro::waitFor(store.insertSetting(u"print_confirm_from"_s, GetParam().from));
    }
    open(TargetPlatform::Android);
    ASSERT_TRUE(showsRows(3));
    // The account would otherwise be fetched only with the periodic refresh. The dialog names the
    // credit that is left, so it has to be known before the print is asked for.
    user().onRefresh();
    ASSERT_TRUE(test::settled(user()));
    ASSERT_TRUE(user().state()->value != nullptr);
    // Gives null for a hidden dialog as well, so a dialog that is on its way out does not count as
    // a new question.
    const auto dialogShown = [&] {
        QDialog* dialog = find<QDialog>(u"alertDialog"_s);
        return dialog && dialog->isVisible() ? dialog : nullptr;
    };
    // Refuses first and then confirms in the same session, so a refusal must neither print nor
    // stop a later attempt from asking again.
    for (const bool confirm : {false, true}) {
        emit page->printList()->leadingRequested(3);
        if (!GetParam().asks) {
            ASSERT_TRUE(waitForCall(u"POST /printers/44332/queue?id=3"_s));
            EXPECT_EQ(dialogShown(), nullptr);
            // Without a question there is no answer to vary, so one round is enough.
            return;
        }
        QDialog* dialog = nullptr;
        ASSERT_TRUE(test::eventually([&] { return (dialog = dialogShown()) != nullptr; }));
        EXPECT_EQ(dialog->windowTitle(), u"Wirklich drucken?"_s);
        QStringList texts;
        for (const QLabel* label : dialog->findChildren<QLabel*>()) {
            texts.append(label->text());
        }
        // 3 pages × 2 copies × 40 cents are 240 cents, and 1250 - 240 leaves 1010, shown as 10.10.
        EXPECT_TRUE(texts.contains(u"Der Druck kostet voraussichtlich 2.40 €.\nNeues Guthaben vmtl.: 10.10 €"_s))
            << texts.join(u" | ").toStdString();
        QTest::mouseClick(
            dialog->findChild<QAbstractButton*>(confirm ? u"alertButton:Drucken"_s : u"alertButton:Abbrechen"_s),
            Qt::LeftButton);
        ASSERT_TRUE(test::eventually([&] { return !find<QDialog>(u"alertDialog"_s); }));
        if (confirm) {
            EXPECT_TRUE(waitForCall(u"POST /printers/44332/queue?id=3"_s));
        } else {
            // Finishes the pending work before the count is read, so a print sent despite the
            // refusal would be seen.
            test::drainEvents();
            EXPECT_TRUE(test::settled(session->units().joblist));
            EXPECT_EQ(backend.count(u"POST /printers/44332/queue?id=3"_s), 0);
        }
        EXPECT_EQ(scanner->scans(), confirm ? 1 : 0) << "no printer is asked for before the answer";
    }
}

// The poster costs 240 cents. A threshold of 241 is not reached, 240 is reached exactly and asks
// already, and 100 is well exceeded.
INSTANTIATE_TEST_SUITE_P(Amounts, SpendingGuardTest,
                         testing::Values(GuardCase{"Off", QString(), false}, GuardCase{"Below", u"241"_s, false},
                                         GuardCase{"AtTheAmount", u"240"_s, true},
                                         GuardCase{"AboveTheAmount", u"100"_s, true}),
                         test::CaseName());

TEST_F(JoblistPhoneTest, NoPrinterChosenPrintsNothing) {
    // The scan fails instead of giving a number; the screen reports it as a cancelled scan.
    scanner->setResult(QrScanFormatError{u"Invalid envelope"_s});
    open(TargetPlatform::Android);
    ASSERT_TRUE(showsRows(3));
    clickRow(0, Qt::ControlModifier);
    ASSERT_TRUE(waitForSelection(1));
    QTest::mouseClick(find<QAbstractButton>(u"printSelected"_s), Qt::LeftButton);
    EXPECT_TRUE(QTest::qWaitFor([&] { return snackText() == u"QR-Code Scan wurde abgebrochen"_s; }, 2000));
    // The selection stays, so the user can try again without choosing the jobs anew. A successful
    // print clears it.
    EXPECT_EQ(page->selectedIds().size(), 1);
    EXPECT_TRUE(backend.calls().filter(u"/printers/"_s).isEmpty());
}

TEST_F(JoblistPhoneTest, ScanTabLeavesThePrintListAndBackReleasesTheLockedPrinter) {
    backend.on(u"POST"_s, u"/printers/44332/queue"_s, 202, "7");
    backend.on(u"DELETE"_s, u"/printers/44332/queue"_s, 205);
    open(TargetPlatform::Android);
    ASSERT_TRUE(showsRows(3));
    page->tapTab(1);
    ASSERT_TRUE(QTest::qWaitFor([&] { return page->mode() == JoblistMode::scan; }, 2000));
    // The list exists in the print mode only, so code that uses printList() must expect null in
    // the others.
    EXPECT_FALSE(page->printList());
    EXPECT_EQ(find<QTabBar>(u"modeTabs"_s)->currentIndex(), 1);
    PrintQueueBloc& queue = session->units().printQueue;
    // The printer has to be set before the lock, which is requested from that printer.
    queue.onSetDeviceId(u"44332"_s);
    queue.onLockDevice();
    ASSERT_TRUE(QTest::qWaitFor([&] { return queue.state()->isLocked; }, 2000));

    backend.clearCalls();
    // Also returns true here, but in the scan mode going back means returning to the print mode.
    // Leaving has to release the locked printer, seen as the DELETE request.
    EXPECT_TRUE(page->onBack());
    EXPECT_TRUE(QTest::qWaitFor([&] { return page->mode() == JoblistMode::print; }, 2000));
    EXPECT_TRUE(waitForCall(u"DELETE /printers/44332/queue"_s));
    EXPECT_TRUE(waitForCall(u"GET /jobs"_s)) << "the print list is made anew and fetches at once";
    EXPECT_FALSE(find<QDialog>(u"exitAppAlert"_s)) << "back in another mode stays on the screen";
}

TEST_F(JoblistPhoneTest, PrintAllAsksWithThePrinterAndSendsEveryJobInListOrder) {
    backend.on(u"POST"_s, u"/printers/44332/queue"_s, 202);
    open(TargetPlatform::Android);
    ASSERT_TRUE(showsRows(3));
    // The printer is scanned before the question, since the text of the dialog already contains
    // its number.
    page->printAll();
    QDialog* dialog = nullptr;
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return (dialog = find<QDialog>(u"alertDialog"_s)) && dialog->isVisible(); }, 2000));
    EXPECT_EQ(dialog->windowTitle(), u"Wirklich alle Jobs drucken?"_s);
    const QStringList texts = [&] {
        QStringList all;
        for (QLabel* label : dialog->findChildren<QLabel*>()) {
            all.append(label->text());
        }
        return all;
    }();
    EXPECT_TRUE(texts.contains(u"Es werden alle Dokumente in der Reihenfolge unten an den Drucker (44332) gesendet.\n"
                               u"Jobs die nicht geherzt wurden sind danach weg."_s));
    // Empties the record so that the comparison below covers only what follows the consent.
    backend.clearCalls();
    QTest::mouseClick(dialog->findChild<QAbstractButton*>(u"alertButton:Ja"_s), Qt::LeftButton);
    EXPECT_TRUE(waitForCall(u"POST /printers/44332/queue?id=3"_s));
    // The list order is that of the service, oldest first, which is the reverse of the rows on the
    // screen.
    EXPECT_EQ(backend.calls().filter(u"/printers/"_s),
              (QStringList{u"POST /printers/44332/queue?id=1"_s, u"POST /printers/44332/queue?id=2"_s,
                           u"POST /printers/44332/queue?id=3"_s}));
}

TEST_F(JoblistPhoneTest, TabsChangeTheModeByKeyboardAsByMouseAndSpringBackWhenRefused) {
    backend.on(u"POST"_s, u"/printers/44332/queue"_s, 202, "7");
    backend.on(u"DELETE"_s, u"/printers/44332/queue"_s, 205);
    open(TargetPlatform::Android);
    ASSERT_TRUE(showsRows(3));
    auto* tabs = find<QTabBar>(u"modeTabs"_s);
    tabs->setFocus();
    // The key moves the bar from tab 0 to tab 1, which must lead to a scan and a change of mode
    // just like a click.
    QTest::keyClick(tabs, Qt::Key_Right);
    ASSERT_TRUE(QTest::qWaitFor([&] { return page->mode() == JoblistMode::scan; }, 2000));
    EXPECT_EQ(tabs->currentIndex(), 1);
    EXPECT_EQ(scanner->scans(), 1);

    QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(2).center());
    ASSERT_TRUE(QTest::qWaitFor([&] { return page->mode() == JoblistMode::copy; }, 2000));
    EXPECT_EQ(tabs->currentIndex(), 2);
    EXPECT_EQ(scanner->scans(), 2) << "one printer asked for per choice";

    scanner->setResult(QrScanFormatError{u"Invalid envelope"_s});
    // The key moves the bar from copy to scan, but the scanner now gives no printer, so the change
    // is refused after the tab has been chosen.
    QTest::keyClick(tabs, Qt::Key_Left);
    // The mode is not going to change, so the third scan is the sign to wait for; draining the
    // events then lets the refusal reach the tabs.
    ASSERT_TRUE(QTest::qWaitFor([&] { return scanner->scans() == 3; }, 2000));
    test::drainEvents();
    EXPECT_EQ(page->mode(), JoblistMode::copy);
    EXPECT_EQ(tabs->currentIndex(), 2) << "no printer: the tab stays with the mode";
}

} // namespace
} // namespace quirevo
