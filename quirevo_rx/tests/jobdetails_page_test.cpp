#include <QAbstractButton>
#include <QBuffer>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMainWindow>
#include <QMenu>
#include <QSemaphore>
#include <QTest>
#include <QThreadPool>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "app_settings.h"
#include "blocs/camera_bloc.h"
#include "blocs/locale_bloc.h"
#include "blocs/theme_bloc.h"
#include "case_name.h"
#include "drain_events.h"
#include "eventually.h"
#include "fake_clock.h"
#include "fake_db_store.h"
#include "fake_qr_scanner.h"
#include "joblist/joblist_bloc.h"
#include "pages/jobdetails/details_dialog.h"
#include "pages/jobdetails/header_tile.h"
#include "pages/jobdetails/heart_pin.h"
#include "pages/jobdetails/job_options_draft.h"
#include "pages/jobdetails/jobdetails_page.h"
#include "pages/jobdetails/joboption_switches.h"
#include "pages/jobdetails/nup_arrangement.h"
#include "pages/jobdetails/preview_decoding.h"
#include "pages/jobdetails/preview_grid.h"
#include "pages/jobdetails/translate_nup_order.h"
#include "pages/joblist/job_list_model.h"
#include "pages/joblist/joblist_job_list.h"
#include "pages/joblist/joblist_page.h"
#include "pdf_download/pdf_bloc.h"
#include "platform/plugin_registry.h"
#include "preview/preview_bloc.h"
#include "routing_backend.h"
#include "session.h"
#include "session_screen_fixture.h"
#include "snack_bar_log.h"
#include "user/user_bloc.h"
#include "widgets/navigator.h"

namespace quirevo {
namespace {

using test::PrintTo;
using json = nlohmann::json;

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

// The timestamp follows from the id, so job 1 is created at 1700000001, the value the header and
// details dialog tests expect. `colored` is a number of pages, not a flag.
json jobJson(qint64 id, int pagecount, int colored, json options) {
    return {{"id", id},
            {"timestamp", 1700000000 + id},
            {"info",
             {{"filename", "bericht.pdf"},
              {"title", ""},
              {"pagecount", pagecount},
              {"colored", colored},
              {"a3", false},
              {"landscape", false}}},
            {"options", options}};
}

// The defaults are the starting point that expected changes are measured against: one copy, no
// colour, one page per sheet, not kept. A test that needs another option edits the returned object
// before passing it to jobJson().
json optionsJson(int copies = 1, const std::string& range = "", const std::string& displayname = "Bericht") {
    return {{"color", false},
            {"duplex", 0},
            {"copies", copies},
            {"collate", false},
            {"a3", false},
            {"range", range},
            {"nup", 1},
            {"nuppageorder", 0},
            {"keep", false},
            {"bypass", false},
            {"displayname", displayname}};
}

// Holds what the service answers and what it was sent. The routes capture `this` and read these
// fields when a request arrives, so a test steers the service by assigning to them.
class JobdetailsTest : public test::SessionScreenTest {
protected:
    JobdetailsTest() {
        // Gives tests that set no job of their own a four-page document without colour pages.
        setJobs(json::array({jobJson(1, 4, 0, optionsJson())}));
        backend.on(u"GET"_s, u"/jobs"_s, [this](const ApiRequest&) { return ApiResponse(200, jobsBody); });
        // The credit is read at each request and is in cents: 500 minus a price of 70 is shown as
        // 4.30 €.
        backend.on(u"GET"_s, u"/user"_s, [this](const ApiRequest&) {
            return ApiResponse(200, QByteArray::fromStdString(json{
                                        {"name", "demo"},
                                        {"email", ""},
                                        {"id", 1},
                                        {"card", 1},
                                        {"pin", 1},
                                        {"credit", credit},
                                        {"tokens", 1},
                                        {"token_id", 1}}.dump()));
        });
        backend.on(u"GET"_s, u"/jobs/queue"_s, 200, "[]");
        // The body is recorded before the status is chosen, so refused requests count in
        // sentOptions too. The served job list is left alone, which means a later fetch brings
        // back the old options unless the test calls setJobs().
        backend.on(u"PUT"_s, u"/jobs/1/options"_s, [this](const ApiRequest& request) {
            sentOptions.push_back(json::parse(request.body().toStdString()));
            return ApiResponse(putStatus, {});
        });
    }
    // The session is closed in this body because the members that the routes read and write are
    // destroyed right after it, before the base class is.
    ~JobdetailsTest() override { closeSession(); }

    // Only replaces the next answer. The page learns of it when the job list is fetched again.
    void setJobs(const json& jobs) { jobsBody = QByteArray::fromStdString(jobs.dump()); }

    // Fetches the jobs and the user, then shows the details of job `id` over an empty first page.
    void open(qint64 id = 1, QSize size = QSize(900, 700), TargetPlatform platform = TargetPlatform::Linux) {
        // The platform has to be in the scope before the session and the page are built from it.
        scope.platform = platform;
        session = std::make_unique<Session>(scope, clock, &backend);
        JoblistBloc& jobs = session->units().joblist;
        jobs.onRefresh();
        session->units().user.onRefresh();
        // Both fetches must be finished before the job is looked up and the page is built. A
        // failed ASSERT leaves only this function, not the calling test, and it needs the void
        // return type.
        ASSERT_TRUE(test::settled(jobs));
        ASSERT_TRUE(test::settled(session->units().user));
        // Points into the list held by the bloc's current state, so it is used for building the
        // page before any further event can replace that state.
        const Job* job = nullptr;
        for (const Job& j : *jobs.state()->value) {
            if (j.id == id) {
                job = &j;
            }
        }
        ASSERT_TRUE(job);
        navigator = new Navigator;
        // The blank page below makes the depth 2 while the details are open. Closing them brings
        // it back to 1, which is what pageClosed() looks for.
        navigator->push(new QWidget);
        page = new JobdetailsPage(scope, session->units(), *job);
        navigator->push(page);
        // The window takes ownership of the navigator, and with it of the pages that are its child
        // widgets.
        window.setCentralWidget(navigator);
        window.resize(size);
        window.show();
        // Mouse and key events and the pixel tests need a window that is really on the screen.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    }

    // A widget that does not exist counts as not shown, so this works for rows that are hidden as
    // well as for rows that are removed. Visibility is judged relative to the page, which open()
    // must have set.
    bool shown(const QString& name) const {
        QWidget* widget = find(name);
        return widget && widget->isVisibleTo(page);
    }
    // `count` is the total since the test began, not the number of new requests: after
    // waitForPut(1) the next change needs waitForPut(2). Waiting for the job list to settle
    // afterwards lets the page take in the answer before it is checked.
    bool waitForPut(std::size_t count = 1) {
        return QTest::qWaitFor([&] { return sentOptions.size() >= count; }, 3000) &&
               test::settled(session->units().joblist);
    }
    QString text(const QString& name) const { return find<QLabel>(name)->text(); }
    bool pageClosed() const { return navigator->depth() == 1; }

    QByteArray jobsBody;
    qint64 credit = 1250;
    // Applies to every options request until changed; a test for a refusal sets it to 400 before
    // the edit.
    int putStatus = 205;
    // Bodies in order of arrival, with each holding the full set of options rather than just the
    // changed one.
    std::vector<json> sentOptions;
    test::SnackBarLog snacks{window};
    JobdetailsPage* page = nullptr;
};

// Which conditional rows a job shows.
struct RowsCase {
    const char* name;
    int pagecount;
    int colored;
    int copies;
    // Expected visibility of the four conditional rows.
    bool colour, duplex, collate, nup;
};

class JobdetailsRows : public JobdetailsTest, public testing::WithParamInterface<RowsCase> {};

// Each case differs only in pages, colour pages and copies, so a wrong row points to the condition
// that decides it.
TEST_P(JobdetailsRows, AppearByPagesColourAndCopies) {
    const RowsCase& row = GetParam();
    setJobs(json::array({jobJson(1, row.pagecount, row.colored, optionsJson(row.copies))}));
    open();
    EXPECT_EQ(shown(u"colorRow"_s), row.colour);
    EXPECT_EQ(shown(u"duplexRow"_s), row.duplex);
    EXPECT_EQ(shown(u"collateRow"_s), row.collate);
    EXPECT_EQ(shown(u"nupRow"_s), row.nup);
    // These rows do not depend on the job and must be there in every case.
    for (const QString& always : {u"a3Row"_s, u"copiesRow"_s, u"rangeRow"_s, u"bypassRow"_s}) {
        EXPECT_TRUE(shown(always)) << always.toStdString();
    }
}

// Colour needs at least one colour page and collating needs a second copy. Duplex and pages per
// sheet need more than one page to print, counted over all copies: 1 page × 1 copy hides them, 1
// page × 2 copies shows them.
INSTANTIATE_TEST_SUITE_P(Jobs, JobdetailsRows,
                         testing::Values(RowsCase{"NoColourPages", 4, 0, 1, false, true, false, true},
                                         RowsCase{"ColourPages", 4, 2, 1, true, true, false, true},
                                         RowsCase{"OnePageOneCopy", 1, 0, 1, false, false, false, false},
                                         RowsCase{"OnePageTwoCopies", 1, 0, 2, false, true, true, true}),
                         test::CaseName());

// The served list still says one copy, so the 2 and the new rows can only come from the change
// made on the page, not from a fetch.
TEST_F(JobdetailsTest, RaisingCopiesToTwoBringsDuplexCollateAndPagesPerSheet) {
    setJobs(json::array({jobJson(1, 1, 0, optionsJson(1))}));
    open();
    EXPECT_FALSE(shown(u"copiesDown"_s)) << "one copy has no down button";
    QTest::mouseClick(find<QAbstractButton>(u"copiesUp"_s), Qt::LeftButton);
    ASSERT_TRUE(waitForPut());
    EXPECT_EQ(sentOptions.back()["copies"], 2);
    EXPECT_EQ(sentOptions.back()["displayname"], "Bericht") << "the other options go along unchanged";
    EXPECT_EQ(text(u"copiesCount"_s), u"2"_s);
    EXPECT_TRUE(shown(u"duplexRow"_s));
    EXPECT_TRUE(shown(u"nupRow"_s));
    EXPECT_TRUE(shown(u"collateRow"_s));
    EXPECT_TRUE(shown(u"copiesDown"_s));
}

TEST_F(JobdetailsTest, CopiesStayBetweenOneAndNineHundredNinetyNine) {
    setJobs(json::array({jobJson(1, 1, 0, optionsJson(999))}));
    open();
    // The raise from 999 is refused on the page itself: a message appears, the count stays, and no
    // request is made. The size check after the next click proves the last part.
    QTest::mouseClick(find<QAbstractButton>(u"copiesUp"_s), Qt::LeftButton);
    EXPECT_EQ(snacks.texts(), QStringList{u"Nicht mehr als 999 Kopien möglich"_s});
    EXPECT_EQ(snacks.entries().back().duration, 4s);
    EXPECT_EQ(text(u"copiesCount"_s), u"999"_s);

    QTest::mouseClick(find<QAbstractButton>(u"copiesDown"_s), Qt::LeftButton);
    ASSERT_TRUE(waitForPut());
    EXPECT_EQ(sentOptions.back()["copies"], 998);
    EXPECT_EQ(sentOptions.size(), 1u) << "the refused raise sent nothing";

    // Moves the job to the lower limit through a fetch, as if the service had changed it, instead
    // of clicking down 997 times.
    setJobs(json::array({jobJson(1, 1, 0, optionsJson(1))}));
    session->units().joblist.onRefresh();
    ASSERT_TRUE(test::settled(session->units().joblist));
    // Called directly because the down button is hidden at one copy, so a click could not reach
    // this limit.
    page->options()->lowerCopies();
    EXPECT_EQ(snacks.texts().last(), u"Nicht weniger als eine Kopie möglich"_s);
    EXPECT_EQ(sentOptions.size(), 1u);
}

// What the copies dialog makes of typed text; `typed` empty means Okay without editing.
struct CopiesCase {
    const char* name;
    // Each entry replaces the whole field, and the entries are typed one after the other in the
    // same dialog.
    QStringList typed;
    // The copies in the request. One is expected in every case, even when nothing was edited.
    int sent;
    bool message;
};

class JobdetailsCopiesDialog : public JobdetailsTest, public testing::WithParamInterface<CopiesCase> {};

TEST_P(JobdetailsCopiesDialog, TakesTheLastNumberThatCouldBeRead) {
    const CopiesCase& row = GetParam();
    setJobs(json::array({jobJson(1, 2, 0, optionsJson(3))}));
    open();
    // Queued before the dialog is opened. The callback runs when the event loop next turns, and by
    // then the dialog must be there to be found and answered.
    QTimer::singleShot(0, [&] {
        auto* dialog = find<QDialog>(u"copiesDialog"_s);
        ASSERT_TRUE(dialog);
        auto* field = dialog->findChild<QLineEdit*>(u"optionField"_s);
        EXPECT_EQ(field->text(), u"3"_s);
        for (const QString& text : row.typed) {
            // Selecting everything first makes the typed text replace the old number instead of
            // being added to it.
            field->selectAll();
            QTest::keyClicks(field, text);
        }
        QTest::mouseClick(dialog->findChild<QAbstractButton*>(u"optionOkay"_s), Qt::LeftButton);
    });
    page->options()->editCopies();
    ASSERT_TRUE(waitForPut());
    EXPECT_EQ(sentOptions.back()["copies"], row.sent);
    EXPECT_EQ(snacks.texts().contains(
                  u"Fehler beim Lesen der angebenen Kopien. Die Anzahl der Kopien sollte eine Zahl sein."_s),
              row.message);
}

// In the last case the field goes through "5" and ends at "5x". The 5 could be read and is kept,
// the "5x" cannot and brings the message. "ab" was never readable, so the job's own 3 is sent.
INSTANTIATE_TEST_SUITE_P(Typed, JobdetailsCopiesDialog,
                         testing::Values(CopiesCase{"Unedited", {}, 3, false},
                                         CopiesCase{"Number", {u"12"_s}, 12, false},
                                         CopiesCase{"Letters", {u"ab"_s}, 3, true},
                                         CopiesCase{"NumberThenLetters", {u"5"_s, u"5x"_s}, 5, true}),
                         test::CaseName());

// An empty range stands for all pages and is shown as a word, while the request carries the typed
// text as it is. Return in the field confirms the dialog just as the button does.
TEST_F(JobdetailsTest, EmptyRangeShowsAlleAndTheDialogSendsTheTypedRange) {
    open();
    EXPECT_EQ(text(u"rangeText"_s), u"Alle"_s);
    QTimer::singleShot(0, [&] {
        auto* dialog = find<QDialog>(u"rangeDialog"_s);
        ASSERT_TRUE(dialog);
        QTest::keyClicks(dialog->findChild<QLineEdit*>(u"optionField"_s), u"1-2"_s);
        QTest::keyClick(dialog->findChild<QLineEdit*>(u"optionField"_s), Qt::Key_Return);
    });
    page->options()->editRange();
    ASSERT_TRUE(waitForPut());
    EXPECT_EQ(sentOptions.back()["range"], "1-2");
    EXPECT_EQ(text(u"rangeText"_s), u"1-2"_s);
}

TEST_F(JobdetailsTest, RefusedRangeShowsItsMessageThenFetchesTheJobsAgain) {
    // Set before the edit so that the options request is refused. The fetches in open() use other
    // routes and still succeed.
    putStatus = 400;
    open();
    // Forgets the fetch made by open(), so the counts below start at zero.
    backend.clearCalls();
    QTimer::singleShot(0, [&] {
        auto* dialog = find<QDialog>(u"rangeDialog"_s);
        ASSERT_TRUE(dialog);
        QTest::keyClicks(dialog->findChild<QLineEdit*>(u"optionField"_s), u"9-99"_s);
        dialog->accept();
    });
    page->options()->editRange();
    ASSERT_TRUE(waitForPut());
    ASSERT_TRUE(test::eventually([&] { return !snacks.texts().isEmpty(); }));
    EXPECT_EQ(snacks.texts(), QStringList{JoboptionSwitches::rangeErrorText()});
    EXPECT_EQ(snacks.entries().back().duration, 2s);
    EXPECT_FALSE(shown(u"optionRows"_s)) << "an error empties the option list";
    // The second fetch waits until the message has had its two seconds. Since the clock stands
    // still here, none may have gone out yet.
    EXPECT_EQ(backend.count(u"GET /jobs"_s), 0);
    // Ends the message's time, which sets off the fetch. The served job still has an empty range,
    // so "9-99" gives way to "Alle".
    clock.advance(2s);
    ASSERT_TRUE(test::eventually([&] { return backend.count(u"GET /jobs"_s) == 1; }));
    ASSERT_TRUE(test::settled(session->units().joblist));
    EXPECT_TRUE(shown(u"optionRows"_s));
    EXPECT_EQ(text(u"rangeText"_s), u"Alle"_s) << "the service's range is back";
}

TEST_F(JobdetailsTest, SwitchesAndRowTapsSendTheirOption) {
    setJobs(json::array({jobJson(1, 4, 2, optionsJson())}));
    open();
    // The click goes to the row widget, not to its switch, so the row has to pass it on.
    QTest::mouseClick(find<QWidget>(u"colorRow"_s), Qt::LeftButton, {}, QPoint(40, 20));
    ASSERT_TRUE(waitForPut(1));
    EXPECT_EQ(sentOptions.back()["color"], true);
    EXPECT_TRUE(find<QCheckBox>(u"colorSwitch"_s)->isChecked());
    find<QCheckBox>(u"bypassSwitch"_s)->click();
    ASSERT_TRUE(waitForPut(2));
    EXPECT_EQ(sentOptions.back()["bypass"], true);
    EXPECT_EQ(sentOptions.back()["color"], true) << "builds on the change before";
    auto* nup = find<QComboBox>(u"nupChoice"_s);
    // Setting the index in code does not emit activated(), which Qt keeps for a choice made by the
    // user, so the signal is sent by hand. Index 2 is four pages per sheet.
    nup->setCurrentIndex(2);
    emit nup->activated(2);
    ASSERT_TRUE(waitForPut(3));
    EXPECT_EQ(sentOptions.back()["nup"], 4);
}

// Parts of the screen changed one after the other before the service answered the first change:
// each later request still carries what the earlier parts changed.
class JobdetailsQuickEdits;

// Its functions take the fixture, and the fixture's base class takes this struct, so the fixture
// has to be declared first and defined afterwards.
struct QuickEditsCase {
    const char* name;
    std::function<void(JobdetailsQuickEdits&)> first;
    std::function<void(JobdetailsQuickEdits&)> second;
    json expected; // in the last request
};

// The helpers are public because the case functions below are lambdas outside the class.
class JobdetailsQuickEdits : public JobdetailsTest, public testing::WithParamInterface<QuickEditsCase> {
public:
    void click(const QString& name) { QTest::mouseClick(find<QAbstractButton>(name), Qt::LeftButton); }
    void typeTitle(const QString& text) {
        auto* title = find<QLineEdit>(u"jobTitle"_s);
        title->setFocus();
        title->selectAll();
        QTest::keyClicks(title, text);
        // Return is what hands the typed name over; typing alone is not relied on to send
        // anything.
        QTest::keyClick(title, Qt::Key_Return);
    }
    // Index 1 gives two pages per sheet. As above, activated() has to be emitted by hand.
    void choosePagesPerSheet(int index) {
        auto* nup = find<QComboBox>(u"nupChoice"_s);
        nup->setCurrentIndex(index);
        emit nup->activated(index);
    }
};

TEST_P(JobdetailsQuickEdits, LaterRequestsKeepEarlierChanges) {
    const QuickEditsCase& row = GetParam();
    // The two colour pages are needed for the colour switch to be there at all.
    setJobs(json::array({jobJson(1, 4, 2, optionsJson())}));
    open();
    // No event is handled in between: the first request has not even gone out.
    row.first(*this);
    // The second edit has to build on the page's draft. If it started from the options last
    // fetched, the last request would lack the first change.
    row.second(*this);
    ASSERT_TRUE(waitForPut(2));
    for (const auto& [key, value] : row.expected.items()) {
        EXPECT_EQ(sentOptions.back()[key], value) << key;
    }
    // What is shown must agree with what was sent, so the same values are looked up in the draft.
    for (const auto& [key, value] : row.expected.items()) {
        EXPECT_EQ(page->draft().options().toMap()[key], value) << key << " as shown";
    }
}

// Heart and colour are tried in both orders, so neither part may overwrite the other. The expected
// values all differ from the defaults in optionsJson(), so a lost change cannot pass unnoticed.
INSTANTIATE_TEST_SUITE_P(
    Parts, JobdetailsQuickEdits,
    testing::Values(QuickEditsCase{"HeartThenColour", [](JobdetailsQuickEdits& edits) { edits.click(u"heartPin"_s); },
                                   [](JobdetailsQuickEdits& edits) { edits.click(u"colorSwitch"_s); },
                                   json{{"keep", true}, {"color", true}}},
                    QuickEditsCase{"ColourThenHeart",
                                   [](JobdetailsQuickEdits& edits) { edits.click(u"colorSwitch"_s); },
                                   [](JobdetailsQuickEdits& edits) { edits.click(u"heartPin"_s); },
                                   json{{"keep", true}, {"color", true}}},
                    QuickEditsCase{"TitleThenPagesPerSheet",
                                   [](JobdetailsQuickEdits& edits) { edits.typeTitle(u"Neu"_s); },
                                   [](JobdetailsQuickEdits& edits) { edits.choosePagesPerSheet(1); },
                                   json{{"displayname", "Neu"}, {"nup", 2}}},
                    QuickEditsCase{"CopiesThenTitle", [](JobdetailsQuickEdits& edits) { edits.click(u"copiesUp"_s); },
                                   [](JobdetailsQuickEdits& edits) { edits.typeTitle(u"Neu"_s); },
                                   json{{"copies", 2}, {"displayname", "Neu"}}}),
    test::CaseName());

TEST_F(JobdetailsTest, ARefusedChangeIsTakenBackAloneAndLaterChangesGoOut) {
    setJobs(json::array({jobJson(1, 4, 2, optionsJson())}));
    // The service refuses colour for this job and keeps whatever else it is sent.
    backend.on(u"PUT"_s, u"/jobs/1/options"_s, [this](const ApiRequest& request) {
        const json options = json::parse(request.body().toStdString());
        sentOptions.push_back(options);
        if (options["color"] == true) {
            return ApiResponse(400, {});
        }
        // An accepted change becomes the served job, so the fetch at the end of the test returns
        // what the service really kept.
        setJobs(json::array({jobJson(1, 4, 2, options)}));
        return ApiResponse(205, {});
    });
    open();
    // Three edits in a row give three requests: keep is accepted, keep with colour is refused, and
    // keep with bypass goes out without the colour.
    QTest::mouseClick(find<QAbstractButton>(u"heartPin"_s), Qt::LeftButton);
    find<QCheckBox>(u"colorSwitch"_s)->click();
    find<QCheckBox>(u"bypassSwitch"_s)->click();
    ASSERT_TRUE(waitForPut(3));
    EXPECT_EQ(sentOptions[1]["color"], true);
    EXPECT_EQ(sentOptions[2]["color"], false) << "the refused change does not go out again";
    EXPECT_EQ(sentOptions[2]["keep"], true);
    EXPECT_EQ(sentOptions[2]["bypass"], true);
    EXPECT_TRUE(find<HeartPin>(u"heartPin"_s)->isKept());
    // The fallback is the opposite of what is expected, here and in the next line, so an option
    // without a value fails the check as well.
    EXPECT_FALSE(page->draft().options().color.value_or(true));
    EXPECT_TRUE(page->draft().options().bypass.value_or(false));
    clock.advance(2s); // the refusal's message goes, the list is fetched again
    ASSERT_TRUE(test::eventually([&] { return shown(u"optionRows"_s); }));
    EXPECT_FALSE(find<QCheckBox>(u"colorSwitch"_s)->isChecked());
    EXPECT_TRUE(find<QCheckBox>(u"bypassSwitch"_s)->isChecked());
    EXPECT_TRUE(find<HeartPin>(u"heartPin"_s)->isKept());
}

// The amounts all start from one price of 0.60 €: 0.40 plus 0.20 saved, or 0.20 plus 0.40 saved.
// After choosing four per sheet the price is 0.20 €, so black and white is now offered at 0.10 €
// with 0.10 € saved.
TEST_F(JobdetailsTest, CheaperOptionsAreOfferedAndOneClickAppliesTheOption) {
    json options = optionsJson();
    options["color"] = true;
    setJobs(json::array({jobJson(1, 4, 2, options)}));
    open();
    ASSERT_TRUE(shown(u"cheaperOptions"_s));
    EXPECT_EQ(find<QPushButton>(u"cheaperBlackWhite"_s)->text(), u"Schwarzweiß: 0.40 € (spart 0.20 €)"_s);
    EXPECT_EQ(find<QPushButton>(u"cheaperTwoPerSheet"_s)->text(), u"2 Seiten pro Blatt: 0.40 € (spart 0.20 €)"_s);
    EXPECT_EQ(find<QPushButton>(u"cheaperFourPerSheet"_s)->accessibleName(),
              u"4 Seiten pro Blatt: 0.20 € (spart 0.40 €)"_s);
    // An option is offered only if it lowers the price; an equal price is not enough.
    EXPECT_EQ(find(u"cheaperTwoSided"_s), nullptr) << "two-sided costs as much";

    find<QPushButton>(u"cheaperFourPerSheet"_s)->click();
    ASSERT_TRUE(waitForPut());
    EXPECT_EQ(sentOptions.back()["nup"], 4);
    EXPECT_EQ(sentOptions.back()["color"], true) << "only the one option changes";
    EXPECT_EQ(find<QComboBox>(u"nupChoice"_s)->currentText(), u"4"_s);
    // The option now in use leaves the offers, and the remaining ones are worked out again from
    // the new price.
    ASSERT_TRUE(test::eventually([&] { return find(u"cheaperFourPerSheet"_s) == nullptr; }));
    EXPECT_EQ(find<QPushButton>(u"cheaperBlackWhite"_s)->text(), u"Schwarzweiß: 0.10 € (spart 0.10 €)"_s);

    find<QPushButton>(u"cheaperBlackWhite"_s)->click();
    ASSERT_TRUE(waitForPut(2));
    EXPECT_EQ(sentOptions.back()["color"], false);
    EXPECT_EQ(sentOptions.back()["nup"], 4);
    EXPECT_TRUE(test::eventually([&] { return !shown(u"cheaperOptions"_s); })) << "nothing cheaper is left";
}

TEST(HeaderTile, CreditEstimateSaysWhatIsLeftOrMissing) {
    // In cents, this is the largest amount that fits. With a credit of -500 the true shortfall
    // would be 500 cents above it, so the result stays at the limit.
    constexpr qint64 most = std::numeric_limits<qint64>::max();
    EXPECT_EQ(HeaderTile::creditEstimate(-500, most), u"Fehlendes Guthaben vmtl.: 92233720368547758.07 €"_s)
        << "a price at the limit leaves the most missing, not a wrapped amount";
    EXPECT_EQ(HeaderTile::creditEstimate(500, 700), u"Fehlendes Guthaben vmtl.: 2.00 €"_s);
    EXPECT_EQ(HeaderTile::creditEstimate(700, 500), u"Neues Guthaben vmtl.: 2.00 €"_s);
    // Only a credit above the price is called new credit; an exact match is reported as 0.00 €
    // missing.
    EXPECT_EQ(HeaderTile::creditEstimate(500, 500), u"Fehlendes Guthaben vmtl.: 0.00 €"_s);
}

TEST(HeaderTile, DownloadLineCountsEveryDownloadOfTheJob) {
    // Builds a download list from job ids alone, with the other fields of each file left at their
    // defaults.
    auto list = [](std::initializer_list<qint64> ids) {
        auto pdfs = std::make_shared<PdfFileList>();
        for (qint64 id : ids) {
            pdfs->append(PdfFile{{}, id, {}});
        }
        return pdfs;
    };
    // A download of job 2 must not count for job 1.
    EXPECT_EQ(HeaderTile::downloadText(*PdfState::result(list({2})), 1), u"Nicht heruntergeladen"_s);
    EXPECT_EQ(HeaderTile::downloadText(*PdfState::result(list({1})), 1), u"Heruntergeladen"_s);
    EXPECT_EQ(HeaderTile::downloadText(*PdfState::result(list({1, 2, 1})), 1), u"Heruntergeladen"_s)
        << "a second download is still downloaded";
    EXPECT_EQ(HeaderTile::downloadText(*PdfState::init(), 1), u"Nicht heruntergeladen"_s);
    EXPECT_EQ(HeaderTile::downloadText(*PdfState::busy(), 1), u"Am Herunterladen..."_s);
    // Only the beginning is compared, so the wording of the error itself may change.
    EXPECT_TRUE(HeaderTile::downloadText(*PdfState::exception(ApiException(404, u"nope"_s)), 1)
                    .startsWith(u"Fehler beim Download der PDF: "_s));
}

TEST_F(JobdetailsTest, HeaderShowsDateOnTheDayClockPriceAndEstimate) {
    // Set before open(), which fetches the user along with the jobs.
    credit = 500;
    // 7 pages at 10 cents: 70 cents.
    setJobs(json::array({jobJson(1, 7, 0, optionsJson())}));
    open();
    // Both this and the expected text use local time, so the test does not depend on the machine's
    // time zone.
    const QDateTime created = QDateTime::fromSecsSinceEpoch(1700000001);
    EXPECT_EQ(text(u"jobDate"_s), created.toString(u"dd.MM.yyyy HH:mm"_s));
    EXPECT_EQ(find<QAbstractButton>(u"printJob"_s)->text(), u"0.70 €"_s);
    EXPECT_FALSE(find<QAbstractButton>(u"printJob"_s)->isEnabled()) << "desktops do not print";
    EXPECT_EQ(text(u"creditEstimate"_s), u"Neues Guthaben vmtl.: 4.30 €"_s);
    EXPECT_EQ(text(u"downloadState"_s), u"Nicht heruntergeladen"_s);
    EXPECT_EQ(find<QLineEdit>(u"jobTitle"_s)->text(), u"Bericht"_s);
}

// Enter in the title field: what goes to the service.
struct TitleCase {
    const char* name;
    const char* displayname;
    QString typed;
    // No value means that no request may go out, while an empty string means a request that clears
    // the display name.
    std::optional<std::string> sent;
};

class JobdetailsTitle : public JobdetailsTest, public testing::WithParamInterface<TitleCase> {};

TEST_P(JobdetailsTitle, SendsOnlyAChangedName) {
    const TitleCase& row = GetParam();
    setJobs(json::array({jobJson(1, 2, 0, optionsJson(1, "", row.displayname))}));
    open();
    auto* title = find<QLineEdit>(u"jobTitle"_s);
    title->setFocus();
    title->selectAll();
    QTest::keyClicks(title, row.typed);
    QTest::keyClick(title, Qt::Key_Return);
    // Gives a request the chance to go out and be answered before the test decides that none was
    // sent.
    ASSERT_TRUE(test::settled(session->units().joblist));
    if (row.sent) {
        ASSERT_TRUE(waitForPut());
        EXPECT_EQ(sentOptions.back()["displayname"], *row.sent);
    } else {
        EXPECT_TRUE(sentOptions.empty());
    }
}

// Typing the file name means going back to it, so a display name is cleared. If there was none,
// nothing has changed and nothing is sent.
INSTANTIATE_TEST_SUITE_P(Names, JobdetailsTitle,
                         testing::Values(TitleCase{"FileNameClearsTheDisplayName", "Bericht", u"bericht.pdf"_s, ""},
                                         TitleCase{"FileNameWithoutDisplayNameSendsNothing", "", u"bericht.pdf"_s,
                                                   std::nullopt},
                                         TitleCase{"NewName", "Bericht", u"Neu"_s, "Neu"},
                                         TitleCase{"SameName", "Bericht", u"Bericht"_s, std::nullopt}),
                         test::CaseName());

// The header's print button on a phone: the scanned text is the printer, whatever its form.
struct HeaderPrintCase {
    const char* name;
    QrScanResult scan;
    const char* call; // empty: nothing is printed
};

class JobdetailsHeaderPrint : public JobdetailsTest, public testing::WithParamInterface<HeaderPrintCase> {};

TEST_P(JobdetailsHeaderPrint, PrintsOnTheScannedPrinterAndCloses) {
    const HeaderPrintCase& row = GetParam();
    auto scanner = std::make_unique<test::FakeQrScanner>();
    // The result is set first because the next line hands the scanner over to the registry and
    // leaves this pointer empty.
    scanner->setResult(row.scan);
    plugins.add(u"QrScannerPlugin"_s, std::move(scanner));
    backend.on(u"POST"_s, u"/printers/12/queue"_s, 202);
    // On a desktop platform the print button is disabled, so the job is opened as on a phone.
    open(1, QSize(900, 700), TargetPlatform::Android);
    auto* print = find<QAbstractButton>(u"printJob"_s);
    ASSERT_TRUE(print->isEnabled());
    QTest::mouseClick(print, Qt::LeftButton);
    if (QString::fromLatin1(row.call).isEmpty()) {
        ASSERT_TRUE(test::eventually([&] { return !snacks.texts().isEmpty(); }));
        EXPECT_EQ(snacks.texts(), QStringList{u"Es wurde kein Drucker ausgewählt"_s});
        EXPECT_FALSE(pageClosed());
        // A failed scan must not lead to a request to any printer, whatever its number.
        EXPECT_TRUE(backend.calls().filter(u"/printers/"_s).isEmpty());
    } else {
        ASSERT_TRUE(test::eventually([&] { return backend.count(QString::fromLatin1(row.call)) == 1; }));
        EXPECT_TRUE(pageClosed());
    }
}

INSTANTIATE_TEST_SUITE_P(
    Scans, JobdetailsHeaderPrint,
    testing::Values(HeaderPrintCase{"AnyText", QrScanText{u"12"_s}, "POST /printers/12/queue?id=1"},
                    HeaderPrintCase{"Cancelled", QrScanFormatError{u"Invalid envelope"_s}, ""},
                    HeaderPrintCase{"CameraRefused", QrScanPlatformError{u"PERMISSION_NOT_GRANTED"_s}, ""}),
    test::CaseName());

TEST_F(JobdetailsTest, HeaderPrintWithoutACameraAsksForThePrinterNumber) {
    auto scanner = std::make_unique<test::FakeQrScanner>();
    scanner->setResult(QrScanNoCamera{u"no video input"_s});
    plugins.add(u"QrScannerPlugin"_s, std::move(scanner));
    backend.on(u"POST"_s, u"/printers/12/queue"_s, 202);
    open(1, QSize(900, 700), TargetPlatform::Android);
    QTest::mouseClick(find<QAbstractButton>(u"printJob"_s), Qt::LeftButton);
    QLineEdit* number = nullptr;
    ASSERT_TRUE(test::eventually([&] {
        number = find<QLineEdit>(u"printerNumber"_s);
        return number && number->isVisible();
    }));
    QTest::keyClicks(number, u"12"_s);
    QTest::keyClick(number, Qt::Key_Return);
    ASSERT_TRUE(test::eventually([&] { return backend.count(u"POST /printers/12/queue?id=1"_s) == 1; }));
    EXPECT_TRUE(pageClosed());
    EXPECT_TRUE(snacks.texts().isEmpty()) << snacks.texts().join(u" | "_s).toStdString();
}

TEST_F(JobdetailsTest, HeartInvertsKeep) {
    open();
    auto* heart = find<HeartPin>(u"heartPin"_s);
    EXPECT_FALSE(heart->isKept());
    QTest::mouseClick(heart, Qt::LeftButton);
    ASSERT_TRUE(waitForPut());
    EXPECT_EQ(sentOptions.back()["keep"], true);
    EXPECT_TRUE(heart->isKept());
}

// The option rows keep their last values when the job is gone from a successful fetch, unlike
// after an error, which empties them.
TEST_F(JobdetailsTest, VanishedJobEmptiesTheHeaderAndKeepsTheOptions) {
    open();
    setJobs(json::array());
    session->units().joblist.onRefresh();
    ASSERT_TRUE(test::settled(session->units().joblist));
    EXPECT_TRUE(shown(u"jobMissing"_s));
    EXPECT_TRUE(shown(u"optionRows"_s));
    EXPECT_EQ(text(u"copiesCount"_s), u"1"_s);
}

TEST_F(JobdetailsTest, WideWindowsShowPreviewAndCardsSideBySide) {
    open(1, QSize(1000, 700));
    EXPECT_TRUE(page->isTwoColumns());
    const QWidget* preview = find(u"previewCell"_s);
    const QWidget* header = find(u"headerTile"_s);
    // Positions are mapped to the page so that both are in the same coordinates. The extra pixel
    // allows the preview's right edge to touch the header's left edge.
    EXPECT_LT(preview->mapTo(page, QPoint()).x() + preview->width(), header->mapTo(page, QPoint()).x() + 1);
    window.resize(700, 700);
    ASSERT_TRUE(test::eventually([&] { return !page->isTwoColumns(); }));
    // Lets pending layout events run, since the column count may change before the widgets have
    // moved.
    QTest::qWait(0);
    EXPECT_GT(header->mapTo(page, QPoint()).y(), preview->mapTo(page, QPoint()).y());
}

TEST_F(JobdetailsTest, DeletionAsksAndOnlyJaDeletesAndCloses) {
    backend.on(u"DELETE"_s, u"/jobs/1"_s, 205);
    open();
    // "No" has to come first, because "Yes" closes the page and there would be nothing left to ask
    // about.
    for (const QString& answer : {u"deletionNo"_s, u"deletionYes"_s}) {
        QTimer::singleShot(0, [&] {
            auto* sheet = find<QDialog>(u"jobDeletionModal"_s);
            ASSERT_TRUE(sheet);
            QTest::mouseClick(sheet->findChild<QAbstractButton*>(answer), Qt::LeftButton);
        });
        page->runMenuEntry(JobdetailsPage::PopupMenuEntry::deleteJob);
        // The sheet of this round must be gone before the next one, or the next search by name
        // could find the old one.
        ASSERT_TRUE(test::eventually([&] {
            auto* sheet = find<QDialog>(u"jobDeletionModal"_s);
            return !sheet || !sheet->isVisible();
        }));
        if (answer == u"deletionNo"_s) {
            EXPECT_FALSE(pageClosed());
            EXPECT_EQ(backend.count(u"DELETE /jobs/1"_s), 0);
        }
    }
    EXPECT_TRUE(test::eventually([&] { return backend.count(u"DELETE /jobs/1"_s) == 1; }));
    EXPECT_TRUE(pageClosed());
}

// The two duplicate entries of the details menu.
struct DuplicateCase {
    const char* name;
    JobdetailsPage::PopupMenuEntry entry;
    // Text looked for in the recorded call, which tells the two kinds of copy apart.
    const char* imageParameter;
};

class JobdetailsDuplicate : public JobdetailsTest, public testing::WithParamInterface<DuplicateCase> {};

TEST_P(JobdetailsDuplicate, CopiesRefreshesAfterASecondAndCloses) {
    backend.on(u"POST"_s, u"/jobs/1"_s, 200);
    open();
    // Drops the calls made by open(), so that the fetch counted below is the one after the copy.
    backend.clearCalls();
    page->runMenuEntry(GetParam().entry);
    ASSERT_TRUE(test::eventually([&] { return !backend.calls().filter(u"POST /jobs/1"_s).isEmpty(); }));
    EXPECT_TRUE(backend.calls().filter(u"POST /jobs/1"_s).first().contains(QLatin1String(GetParam().imageParameter)))
        << backend.calls().join(u", "_s).toStdString();
    EXPECT_FALSE(pageClosed());
    // The clock has not moved since the copy was asked for, so the page must still be open and the
    // list not yet fetched.
    EXPECT_EQ(backend.count(u"GET /jobs"_s), 0);
    // One second on the clock sets off the refresh, which asks for the queue before the jobs, and
    // closes the page.
    clock.advance(1s);
    ASSERT_TRUE(test::eventually([&] { return backend.count(u"GET /jobs"_s) == 1; }));
    const QStringList calls = backend.calls();
    EXPECT_LT(calls.indexOf(u"GET /jobs/queue"_s), calls.indexOf(u"GET /jobs"_s)) << "uploads first";
    EXPECT_TRUE(pageClosed());
}

INSTANTIATE_TEST_SUITE_P(Entries, JobdetailsDuplicate,
                         testing::Values(DuplicateCase{"AsDocument", JobdetailsPage::PopupMenuEntry::copy, "false"},
                                         DuplicateCase{"AsImage", JobdetailsPage::PopupMenuEntry::copyImage, "true"}),
                         test::CaseName());

// The page goes (a logout, say) while an entry of its menu still waits: the wait ends with nothing
// done to the page or by it.
struct PageGoneCase {
    const char* name;
    JobdetailsPage::PopupMenuEntry entry;
    bool asks; // waits for the deletion question; otherwise for the refresh after a copy
};

class JobdetailsGone : public JobdetailsTest, public testing::WithParamInterface<PageGoneCase> {};

TEST_P(JobdetailsGone, WhileAnEntryWaitsNothingIsDoneOnceItEnds) {
    backend.on(u"POST"_s, u"/jobs/1"_s, 200);
    backend.on(u"DELETE"_s, u"/jobs/1"_s, 205);
    open();
    page->runMenuEntry(GetParam().entry);
    ASSERT_TRUE(test::eventually([&] {
        return GetParam().asks ? find<QDialog>(u"jobDeletionModal"_s) != nullptr
                               : !backend.calls().filter(u"POST /jobs/1"_s).isEmpty();
    }));
    delete page;
    page = nullptr;
    test::drainEvents();
    clock.advance(1s);
    ASSERT_TRUE(test::settled(units().joblist));
    test::drainEvents();
    EXPECT_EQ(backend.count(u"DELETE /jobs/1"_s), 0);
    EXPECT_EQ(navigator->depth(), 1) << "the page below stays";
}

INSTANTIATE_TEST_SUITE_P(Entries, JobdetailsGone,
                         testing::Values(PageGoneCase{"DeletionAsked", JobdetailsPage::PopupMenuEntry::deleteJob, true},
                                         PageGoneCase{"CopySent", JobdetailsPage::PopupMenuEntry::copy, false}),
                         test::CaseName());

TEST_F(JobdetailsTest, MenuHasItsFourEntriesInOrder) {
    open();
    QStringList texts;
    for (QAction* action : page->detailsMenu()->actions()) {
        texts.append(action->text());
    }
    // The parentheses around the list keep the macro from splitting it into several arguments at
    // its commas.
    EXPECT_EQ(texts, (QStringList{u" Job löschen"_s, u" Details anzeigen"_s, u" Job duplizieren"_s,
                                  u" Job als Bild duplizieren"_s}));
}

TEST_F(JobdetailsTest, DetailsDialogCopiesTheIdOnALongPress) {
    open();
    // The dialog can be looked up right after this call, so no queued callback is needed here,
    // unlike for the deletion sheet.
    page->runMenuEntry(JobdetailsPage::PopupMenuEntry::info);
    auto* dialog = find<DetailsDialog>(u"detailsDialog"_s);
    ASSERT_TRUE(dialog);
    EXPECT_EQ(dialog->findChild<QLabel*>(u"detailsTimestamp"_s)->text(), u"1700000001"_s);
    EXPECT_EQ(dialog->findChild<QLabel*>(u"fact:Seiten:"_s)->text(), u"4"_s);
    EXPECT_EQ(dialog->findChild<QLabel*>(u"fact:Querformat:"_s)->text(), u"Nein"_s);
    // A known text on the clipboard makes it visible whether the click below changed anything.
    QGuiApplication::clipboard()->setText(u"vorher"_s);
    auto* id = dialog->findChild<QLabel*>(u"detailsId"_s);
    // The click includes the release, so the time that passes afterwards must not count as holding
    // the button.
    QTest::mouseClick(id, Qt::LeftButton);
    clock.advance(DetailsDialog::kLongPress);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), u"vorher"_s) << "a short click copies nothing";
    // Here the button is still down while the time passes, which makes it a long press.
    QTest::mousePress(id, Qt::LeftButton);
    clock.advance(DetailsDialog::kLongPress);
    QTest::mouseRelease(id, Qt::LeftButton);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), u"1"_s);
    dialog->reject();
}

TEST(TranslateNupOrder, LabelsEveryOrderAndAnUnknownOne) {
    EXPECT_EQ(translateNupOrder(0), (QMap<int, QString>{{0, u"Rechts dann Runter"_s}}));
    EXPECT_EQ(translateNupOrder(1), (QMap<int, QString>{{1, u"Runter dann Rechts"_s}}));
    EXPECT_EQ(translateNupOrder(2), (QMap<int, QString>{{2, u"Links dann Runter"_s}}));
    EXPECT_EQ(translateNupOrder(3), (QMap<int, QString>{{3, u"Runter dann Links"_s}}));
    // An order outside 0 to 3 is not kept as the key; it turns into -1 with a label of its own.
    EXPECT_EQ(translateNupOrder(7), (QMap<int, QString>{{-1, u"Durcheinander?"_s}}));
}

TEST_F(JobdetailsTest, TappingARowOfTheHomeScreenOpensItsDetails) {
    // Does not use open(), because the home page takes the place of the blank one. `page`
    // therefore stays null, and helpers that rely on it cannot be used here.
    session = std::make_unique<Session>(scope, clock, &backend);
    navigator = new Navigator;
    auto* home = new JoblistPage(scope, session->units());
    navigator->push(home);
    window.setCentralWidget(navigator);
    window.resize(900, 700);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    // The test starts no fetch itself; it waits for the row to arrive once the home page is up.
    ASSERT_TRUE(test::eventually([&] { return home->printList() && home->printList()->model().rowCount() == 1; }));
    QListView* rows = home->printList()->view();
    // Item views receive their mouse events on the viewport, and visualRect() is given in the
    // viewport's coordinates.
    QTest::mouseClick(rows->viewport(), Qt::LeftButton, {}, rows->visualRect(rows->model()->index(0, 0)).center());
    ASSERT_TRUE(test::eventually([&] { return qobject_cast<JobdetailsPage*>(navigator->top()); }));
    EXPECT_EQ(qobject_cast<JobdetailsPage*>(navigator->top())->jobId(), 1);
}

// Solid pages in four colours, so that the rendered sheet shows which page sits where.
const QColor kPageColours[] = {Qt::red, Qt::green, Qt::blue, Qt::yellow};

// JPEG does not keep colours exactly, even at high quality, so the rendered pages are compared
// with a tolerance in blobOf().
QByteArray jpegPage(QColor colour, QSize size) {
    QImage image(size, QImage::Format_RGB32);
    image.fill(colour);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPG", 95);
    return bytes;
}

// Where pixels of one colour sit in an image: their number and their centre.
struct Blob {
    int count = 0;
    QPointF centre;
};

// A pixel counts when its three channel differences add up to less than 40. (250, 5, 5) differs
// from red by 15 and counts; yellow differs from red by 255 and does not.
Blob blobOf(const QImage& image, QColor colour) {
    Blob blob;
    QPointF sum;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            if (std::abs(c.red() - colour.red()) + std::abs(c.green() - colour.green()) +
                    std::abs(c.blue() - colour.blue()) <
                40) {
                ++blob.count;
                sum += QPointF(x, y);
            }
        }
    }
    // Without a match the centre stays at the origin, so check the count before using it.
    if (blob.count > 0) {
        blob.centre = sum / blob.count;
    }
    return blob;
}

class PreviewGridTest : public JobdetailsTest {
protected:
    // Job 1 with `pages` pages of `size`, `nup` pages per sheet, printed in colour or not.
    void openWithPreviews(int pages, int nup, QSize size = QSize(210, 297), bool colour = true) {
        json options = optionsJson();
        options["nup"] = nup;
        options["color"] = colour;
        setJobs(json::array({jobJson(1, pages, colour ? pages : 0, options)}));
        // Preview numbers start at 0 while page numbers in the cases start at 1. Four is the most
        // that are served, since there are four colours.
        for (int number = 0; number < std::min(pages, 4); ++number) {
            backend.on(u"GET"_s, u"/jobs/1/preview/"_s + QString::number(number), 200,
                       jpegPage(kPageColours[number], size));
        }
        open();
        grid = find<PreviewGrid>(u"previewGrid"_s);
        ASSERT_TRUE(grid);
        // The previews arrive one by one after the page is shown, and the pixels mean nothing
        // until they are in.
        ASSERT_TRUE(test::eventually([&] { return grid->isShowingPages(); }));
    }
    QImage rendered() const { return find(u"previewCanvas"_s)->grab().toImage(); }

    PreviewGrid* grid = nullptr;
};

// The first sheet's arrangement, read off the rendered pixels.
struct NupCase {
    const char* name;
    int pages;
    int nup;
    QSize size;
    // Page numbers from 1 in reading order on the sheet; 0 is an empty place.
    std::vector<std::vector<int>> sheet;
};

class PreviewGridNup : public PreviewGridTest, public testing::WithParamInterface<NupCase> {};

TEST_P(PreviewGridNup, PlacesThePagesAsOnTheSheet) {
    const NupCase& row = GetParam();
    openWithPreviews(row.pages, row.nup, row.size);
    const QImage image = rendered();
    // Empty places are left out, so {3, 0} becomes a row with one entry, and every row must begin
    // with a page.
    std::vector<std::vector<Blob>> blobs;
    for (const std::vector<int>& line : row.sheet) {
        std::vector<Blob> found;
        for (int number : line) {
            if (number > 0) {
                found.push_back(blobOf(image, kPageColours[number - 1]));
                // A minimum size keeps a few stray pixels from passing as a page.
                EXPECT_GT(found.back().count, 1000) << "page " << number << " is drawn";
            }
        }
        blobs.push_back(found);
    }
    for (std::size_t r = 0; r < blobs.size(); ++r) {
        for (std::size_t c = 0; c + 1 < blobs[r].size(); ++c) {
            // Neighbours must be more than 50 pixels apart across and nearly level in height; the
            // check between rows does the same the other way round.
            EXPECT_LT(blobs[r][c].centre.x() + 50, blobs[r][c + 1].centre.x()) << "row " << r << " reads left to right";
            EXPECT_NEAR(blobs[r][c].centre.y(), blobs[r][c + 1].centre.y(), 5);
        }
        if (r > 0) {
            EXPECT_LT(blobs[r - 1][0].centre.y() + 50, blobs[r][0].centre.y()) << "row " << r << " is lower";
            EXPECT_NEAR(blobs[r - 1][0].centre.x(), blobs[r][0].centre.x(), 5);
        }
    }
    // Colours of pages the job does not have must not appear anywhere.
    for (int number = row.pages + 1; number <= 4; ++number) {
        EXPECT_EQ(blobOf(image, kPageColours[number - 1]).count, 0) << "no page " << number;
    }
    // Holds only for the three-page case. The place is found from its neighbours: across from page
    // 2 and down from page 3.
    if (row.sheet.size() == 2 && row.sheet[1].size() == 2 && row.sheet[1][1] == 0) {
        // The empty place is a white box where the fourth page would be.
        const QPoint place(qRound(blobs[0][1].centre.x()), qRound(blobs[1][0].centre.y()));
        EXPECT_EQ(image.pixelColor(place), QColor(Qt::white));
    }
}

// With two per sheet, portrait pages sit side by side and landscape pages are stacked. With one
// per sheet, only the first page is on the first sheet.
INSTANTIATE_TEST_SUITE_P(Sheets, PreviewGridNup,
                         testing::Values(NupCase{"PortraitFourUpFourPages", 4, 4, QSize(210, 297), {{1, 2}, {3, 4}}},
                                         NupCase{"PortraitFourUpThreePages", 3, 4, QSize(210, 297), {{1, 2}, {3, 0}}},
                                         NupCase{"LandscapeTwoUp", 2, 2, QSize(297, 210), {{1}, {2}}},
                                         NupCase{"PortraitTwoUp", 2, 2, QSize(210, 297), {{1, 2}}},
                                         NupCase{"OnePerSheet", 3, 1, QSize(210, 297), {{1}}}),
                         test::CaseName());

TEST_F(PreviewGridTest, BlackAndWhiteJobsShowGreyPages) {
    openWithPreviews(1, 1, QSize(210, 297), false);
    const QImage image = rendered();
    EXPECT_EQ(blobOf(image, Qt::red).count, 0);
    // The single page fills the middle of the canvas, so this pixel belongs to it. Equal channels
    // mean grey.
    const QColor middle = image.pixelColor(image.rect().center());
    EXPECT_EQ(middle.red(), middle.green());
    EXPECT_EQ(middle.green(), middle.blue());
    EXPECT_LT(middle.red(), 200) << "red turns a darker grey, not white";
}

TEST_F(PreviewGridTest, JpegPagesKnowTheirOrientation) {
    EXPECT_TRUE(PreviewGrid::portraitOf(imageSize(jpegPage(Qt::red, QSize(210, 297)))));
    EXPECT_FALSE(PreviewGrid::portraitOf(imageSize(jpegPage(Qt::red, QSize(297, 210)))));
    // Data without a readable size falls back to landscape.
    EXPECT_FALSE(PreviewGrid::portraitOf(imageSize("no image at all")));
    openWithPreviews(2, 2, QSize(210, 297));
    EXPECT_TRUE(grid->isPortrait());
    // The kind `rows` belongs to two portrait pages next to each other; two landscape pages give
    // `columns`.
    EXPECT_EQ(grid->arrangement().kind, NupArrangement::Kind::rows);
}

// The grid goes while its pages are decoded: the decoded pages reach nothing.
TEST_F(PreviewGridTest, AGridGoneWhileItsPagesAreDecodedIsLeftAlone) {
    // The pool's one worker waits until the grid is gone, and the decoding behind it.
    QThreadPool& pool = *QThreadPool::globalInstance();
    const int threads = pool.maxThreadCount();
    pool.setMaxThreadCount(1);
    QSemaphore gate;
    pool.start([&gate] { gate.acquire(); });
    setJobs(json::array({jobJson(1, 1, 1, optionsJson())}));
    backend.on(u"GET"_s, u"/jobs/1/preview/0"_s, 200, jpegPage(Qt::red, QSize(210, 297)));
    open();
    ASSERT_TRUE(test::eventually([&] { return units().preview.state()->isResult; }));
    test::drainEvents();
    grid = find<PreviewGrid>(u"previewGrid"_s);
    ASSERT_TRUE(grid);
    EXPECT_FALSE(grid->isShowingPages()) << "still decoding";
    delete page;
    page = nullptr;
    gate.release();
    pool.waitForDone();
    pool.setMaxThreadCount(threads);
    test::drainEvents();
    EXPECT_EQ(find<PreviewGrid>(u"previewGrid"_s), nullptr);
}

TEST_F(PreviewGridTest, DataThatIsNoImageCountsAsLandscapeAndSaysSo) {
    json options = optionsJson();
    options["nup"] = 2;
    setJobs(json::array({jobJson(1, 2, 0, options)}));
    backend.on(u"GET"_s, u"/jobs/1/preview/0"_s, 200, "GIF89a-not-really");
    backend.on(u"GET"_s, u"/jobs/1/preview/1"_s, 200, "nothing");
    // Capturing starts before open(), because the message is printed while the previews are coming
    // in.
    testing::internal::CaptureStdout();
    open();
    grid = find<PreviewGrid>(u"previewGrid"_s);
    ASSERT_TRUE(test::eventually([&] { return grid->isShowingPages(); }));
    const std::string console = testing::internal::GetCapturedStdout();
    // The number is the first eight bytes of the served text in hexadecimal, "GIF89a-n", as many
    // as a PNG signature has.
    EXPECT_NE(console.find("Job: header (4749463839612d6e) of preview does not match png header"), std::string::npos)
        << console;
    EXPECT_FALSE(grid->isPortrait());
    EXPECT_EQ(grid->arrangement().kind, NupArrangement::Kind::columns) << "landscape two-up";
}

TEST_F(PreviewGridTest, CtrlWheelAndKeysZoomWithinLimits) {
    openWithPreviews(1, 1);
    QWidget* canvas = find(u"previewCanvas"_s);
    const QImage before = rendered();
    // An angle of 120 is one notch of a common mouse wheel, and one notch with Ctrl held zooms by
    // 1.1.
    QWheelEvent wheel(QPointF(10, 10), canvas->mapToGlobal(QPointF(10, 10)), QPoint(), QPoint(0, 120), Qt::NoButton,
                      Qt::ControlModifier, Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(canvas, &wheel);
    EXPECT_NEAR(grid->scaleFactor(), 1.1, 1e-9);
    EXPECT_NE(rendered(), before) << "the zoom shows at the next drawing";
    QTest::keyClick(page, Qt::Key_Minus, Qt::ControlModifier);
    QTest::keyClick(page, Qt::Key_Minus, Qt::ControlModifier);
    // Two steps down from 1.1 pass through 1 and end at 1 / 1.1, so keys and wheel use the same
    // factor.
    EXPECT_NEAR(grid->scaleFactor(), 1 / 1.1, 1e-9);
    // At 1.1 a step this would end at about 41. The scale stops exactly at the limit instead.
    for (int i = 0; i < 40; ++i) {
        QTest::keyClick(page, Qt::Key_Plus, Qt::ControlModifier);
    }
    EXPECT_EQ(grid->scaleFactor(), PreviewGrid::kMaxScale);
}

TEST_F(PreviewGridTest, RefusedPreviewsLeaveAnEmptyPlace) {
    // The grid must end in its "nothing" display rather than wait for pages that never come.
    open(); // no preview routes: 404
    grid = find<PreviewGrid>(u"previewGrid"_s);
    EXPECT_TRUE(test::eventually([&] { return find(u"previewNothing"_s)->isVisible(); }));
}

} // namespace
} // namespace quirevo
