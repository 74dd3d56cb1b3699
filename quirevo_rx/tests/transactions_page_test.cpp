#include <QAbstractButton>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QScrollBar>
#include <QStackedWidget>
#include <QToolButton>

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "case_name.h"
#include "drain_events.h"
#include "fake_file_opener.h"
#include "fake_path_provider.h"
#include "fake_share_sheet.h"
#include "orbel_theme/dark_theme.h"
#include "orbel_theme/orbel_theme.h"
#include "pages/credit/journal_export.h"
#include "pages/credit/transaction_list_model.h"
#include "pages/credit/transactions_filter.h"
#include "pages/credit/transactions_page.h"
#include "pdf_readers.h"
#include "session_screen_fixture.h"
#include "snack_bar_log.h"
#include "themes/apply_theme.h"
#include "widgets/bottom_sheet.h"
#include "widgets/snack_bar.h"

namespace quirevo {
namespace {

using test::PrintTo;

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

// The name "demo" returns in the title of the exported PDF. The credit of 0 differs from the 1420
// that /journal/credit answers, so a page showing this value instead would be noticed.
const QByteArray kUser = R"({"name":"demo","email":"","id":7,"card":0,"pin":0,"credit":0,"tokens":1,"token_id":1})";

// The fake clock stands at 15 January 2026, noon. Newest first, as the service lists them.
const QByteArray kJournal = R"([)"
                            R"({"value":-60,"description":"Druck: Bericht","without_receipt":false,"admin_id":0,)"
                            R"("timestamp":"2026-01-12 09:30:00"},)"
                            R"({"value":1000,"description":"Aufladung, PayPal","without_receipt":false,"admin_id":0,)"
                            R"("timestamp":"2026-01-02 18:00:00"},)"
                            R"({"value":-20,"description":"Druck: Plakat","without_receipt":false,"admin_id":0,)"
                            R"("timestamp":"2025-12-20 11:00:00"},)"
                            R"({"value":500,"description":"Code","without_receipt":true,"admin_id":3,)"
                            R"("timestamp":"2025-11-03 08:00:00"}])";

// The document's text as pdftotext reads it, with typographic ligatures ("ﬂ") spelled out.
QString pdfText(const QByteArray& pdf) {
    // Compatibility normalisation turns the ligature into plain "fl", and simplified() makes one
    // blank of each run of white space, so a title that wraps over two lines can be searched for
    // as one string.
    return test::PdfDocument(pdf).text().normalized(QString::NormalizationForm_KC).simplified();
}

mode_t modeOf(const QString& path) {
    struct stat info {};
    return ::lstat(QFile::encodeName(path).constData(), &info) == 0 ? info.st_mode & 07777 : 0;
}

class TransactionsPageTest : public test::SessionScreenTest {
protected:
    // Replies and plugins are registered here because open() starts the session and needs them in
    // place. Each raw pointer is taken before the move, since the local unique_ptr is empty
    // afterwards; it is how the tests reach the fake later.
    TransactionsPageTest() {
        backend.on(u"GET"_s, u"/user"_s, 200, kUser);
        backend.on(u"GET"_s, u"/journal"_s, 200, kJournal);
        // The amount is in cents and matches the journal: -60 + 1000 - 20 + 500 = 1420, shown as
        // 14.20 €.
        backend.on(u"GET"_s, u"/journal/credit"_s, 200, "1420");
        auto paths = std::make_unique<test::FakePathProvider>();
        pathProvider = paths.get();
        plugins.add(u"paths"_s, std::move(paths));
        auto share = std::make_unique<test::FakeShareSheet>();
        shareSheet = share.get();
        plugins.add(u"share"_s, std::move(share));
        auto opener = std::make_unique<test::FakeFileOpener>();
        fileOpener = opener.get();
        plugins.add(u"files"_s, std::move(opener));
    }

    // Opens the screen on a journal that the unit already holds (or not, with `loaded` false).
    void open(TargetPlatform platform = TargetPlatform::Linux, bool loaded = true) {
        // The session comes first; the journal and the page are used after it.
        startSession(platform);
        if (loaded) {
            journal().onRefresh();
            // A failed assertion leaves open() but not the test that called it, which then goes on
            // without a page.
            ASSERT_TRUE(test::settled(journal()));
        }
        // Counted after the load above, so a test can tell the page's own requests from this one.
        journalCallsBefore = backend.count(u"GET /journal"_s);
        page = push(new TransactionsPage(scope, units()));
        snacks = std::make_unique<test::SnackBarLog>(window);
    }

    // Read from the model in row order, so the comparisons cover the order as well as the content.
    QStringList shownDescriptions() const {
        QStringList texts;
        for (const Transaction& t : page->shown().transactions()) {
            texts.append(t.description);
        }
        return texts;
    }
    // Worked out anew at each call, so it follows a later change of the documents directory.
    QString savedFolder() const { return pathProvider->documentsDirectory() + u"/transactions"_s; }
    // Sorted by name, and empty if the folder does not exist.
    QStringList savedFiles() const { return QDir(savedFolder()).entryList(QDir::Files, QDir::Name); }
    void openSheet() { find<QToolButton>(u"exportJournal"_s)->click(); }
    // Null stands for a missing sheet, a hidden one and an unknown button alike. Tests use this
    // both to wait for the sheet to open and to check that it has closed.
    QAbstractButton* sheetButton(const QString& name) const {
        auto* sheet = window.findChild<BottomSheet*>();
        return sheet && sheet->isVisible() ? sheet->findChild<QAbstractButton*>(name) : nullptr;
    }
    // The text has to equal a whole message, not a part of one. Messages stay in the log, so
    // waiting for the same text twice needs a clear() in between.
    bool waitForSnack(const QString& text) {
        return QTest::qWaitFor([&] { return snacks->texts().contains(text); }, 10000);
    }

    test::FakePathProvider* pathProvider = nullptr;
    test::FakeShareSheet* shareSheet = nullptr;
    test::FakeFileOpener* fileOpener = nullptr;
    // Created in open(), as is the page; both are null before that.
    std::unique_ptr<test::SnackBarLog> snacks;
    qsizetype journalCallsBefore = 0;
    TransactionsPage* page = nullptr;
};

TEST_F(TransactionsPageTest, ShowsWhatTheJournalHoldsWithoutAskingAgain) {
    open();
    EXPECT_EQ(find<QLabel>(u"creditAmount"_s)->text(), u"14.20 €"_s);
    EXPECT_EQ(shownDescriptions(),
              (QStringList{u"Druck: Bericht"_s, u"Aufladung, PayPal"_s, u"Druck: Plakat"_s, u"Code"_s}));
    EXPECT_EQ(page->shown().data(page->shown().index(1), TransactionListModel::ValueRole).toLongLong(), 1000);
    ASSERT_TRUE(test::pendingRan());
    ASSERT_TRUE(test::settled(journal()));
    ASSERT_TRUE(test::settled(backend));
    EXPECT_EQ(backend.count(u"GET /journal"_s), journalCallsBefore) << "opening asks for nothing";
}

TEST_F(TransactionsPageTest, SpinsUntilTheJournalArrivesAndShowsAFailureAsText) {
    // Takes the place of the good reply registered by the fixture.
    backend.on(u"GET"_s, u"/journal"_s, 500);
    open(TargetPlatform::Linux, false);
    EXPECT_FALSE(visible(u"errorText"_s)) << "a spinner first";
    EXPECT_FALSE(visible(u"transactionRows"_s));
    // F5 makes the page load the journal, which open() left out here.
    QTest::keyClick(page, Qt::Key_F5);
    ASSERT_TRUE(test::settled(journal()));
    auto* error = find<QLabel>(u"errorText"_s);
    ASSERT_TRUE(test::eventually([&] { return error->isVisible(); }));
    EXPECT_EQ(error->text(), u"status code other than 200 received (500)"_s);

    // The second load succeeds, so the same label has to disappear again and the four bookings
    // have to show.
    backend.on(u"GET"_s, u"/journal"_s, 200, kJournal);
    QTest::keyClick(page, Qt::Key_F5);
    ASSERT_TRUE(test::settled(journal()));
    EXPECT_FALSE(error->isVisible());
    EXPECT_EQ(page->shown().rowCount(), 4);
}

// `shown` lists the expected descriptions in order; `titleSuffix` is what the filter adds to the
// title of an export.
struct FilterCase {
    const char* name;
    TransactionsFilter::Period period;
    QString search;
    QStringList shown;
    QString titleSuffix;
};

class TransactionsFilterCases : public testing::TestWithParam<FilterCase> {};

TEST_P(TransactionsFilterCases, KeepsTheMatchingBookingsInOrder) {
    QList<Transaction> all;
    // The first element names std::pair and thereby fixes the type of the others. The last has a
    // timestamp that is no date: it stays in the unrestricted list but belongs to no month.
    for (const auto& [description, timestamp] : {std::pair{u"Druck: Bericht"_s, u"2026-01-12 09:30:00"_s},
                                                 {u"Aufladung, PayPal"_s, u"2026-01-02 18:00:00"_s},
                                                 {u"Druck: Plakat"_s, u"2025-12-20 11:00:00"_s},
                                                 {u"Code"_s, u"2025-11-03 08:00:00"_s},
                                                 {u"Unlesbar"_s, u"gestern"_s}}) {
        all.append(Transaction{.description = description, .timestamp = timestamp});
    }
    const TransactionsFilter filter{GetParam().period, GetParam().search};
    QStringList shown;
    // The day is passed in, so the result does not depend on the date of the test run. From 15
    // January 2026, last month is December 2025, which crosses the year.
    for (const Transaction& t : filter.apply(all, QDate(2026, 1, 15))) {
        shown.append(t.description);
    }
    EXPECT_EQ(shown, GetParam().shown);
    EXPECT_EQ(filter.titleSuffix(QDate(2026, 1, 15)), GetParam().titleSuffix);
}

// " Druck " shows that blanks around the search text are dropped while its case is kept in the
// suffix. In the last row "Code" exists, but in November, so December has no match; the suffix
// still names both conditions.
INSTANTIATE_TEST_SUITE_P(Cases, TransactionsFilterCases,
                         testing::Values(FilterCase{"All",
                                                    TransactionsFilter::Period::all,
                                                    {},
                                                    {u"Druck: Bericht"_s, u"Aufladung, PayPal"_s, u"Druck: Plakat"_s,
                                                     u"Code"_s, u"Unlesbar"_s},
                                                    {}},
                                         FilterCase{"ThisMonth",
                                                    TransactionsFilter::Period::thisMonth,
                                                    {},
                                                    {u"Druck: Bericht"_s, u"Aufladung, PayPal"_s},
                                                    u" (Januar 2026)"_s},
                                         FilterCase{"LastMonthAcrossTheYear",
                                                    TransactionsFilter::Period::lastMonth,
                                                    {},
                                                    {u"Druck: Plakat"_s},
                                                    u" (Dezember 2025)"_s},
                                         FilterCase{"SearchIgnoresCase",
                                                    TransactionsFilter::Period::all,
                                                    u"druck"_s,
                                                    {u"Druck: Bericht"_s, u"Druck: Plakat"_s},
                                                    u" (Suche: \"druck\")"_s},
                                         FilterCase{"SearchAndPeriod",
                                                    TransactionsFilter::Period::thisMonth,
                                                    u" Druck "_s,
                                                    {u"Druck: Bericht"_s},
                                                    u" (Januar 2026, Suche: \"Druck\")"_s},
                                         FilterCase{"NothingMatches",
                                                    TransactionsFilter::Period::lastMonth,
                                                    u"Code"_s,
                                                    {},
                                                    u" (Dezember 2025, Suche: \"Code\")"_s}),
                         test::CaseName());

TEST_F(TransactionsPageTest, SearchFieldAndPeriodNarrowTheList) {
    open();
    // The list is compared right after typing, with no wait, so filtering has to happen within the
    // key events.
    QTest::keyClicks(find<QLineEdit>(u"searchField"_s), u"druck"_s);
    EXPECT_EQ(shownDescriptions(), (QStringList{u"Druck: Bericht"_s, u"Druck: Plakat"_s}));
    auto* period = find<QComboBox>(u"periodChoice"_s);
    // Looking the entry up by its label keeps the test independent of the order in the box. The
    // search text is still there, so both conditions apply and one booking remains.
    period->setCurrentIndex(period->findText(u"Letzter Monat"_s));
    EXPECT_EQ(shownDescriptions(), QStringList{u"Druck: Plakat"_s});
    period->setCurrentIndex(period->findText(u"Dieser Monat"_s));
    // setText() replaces "druck". The booking "Code" dates from November, outside the month just
    // chosen, so the list is empty and the hint appears.
    find<QLineEdit>(u"searchField"_s)->setText(u"Code"_s);
    EXPECT_TRUE(shownDescriptions().isEmpty());
    EXPECT_TRUE(visible(u"noMatch"_s));
}

QRect inWindow(const QWidget* widget) {
    return {widget->mapTo(widget->window(), QPoint(0, 0)), widget->size()};
}

TEST_F(TransactionsPageTest, NoMatchIsSaidWhereTheRowsWere) {
    open();
    auto* rows = find<QListView>(u"transactionRows"_s);
    ASSERT_TRUE(rows->isVisible());
    const QRect listArea = inWindow(rows);
    find<QLineEdit>(u"searchField"_s)->setText(u"nichts dergleichen"_s);
    auto* noMatch = find<QLabel>(u"noMatch"_s);
    ASSERT_TRUE(noMatch->isVisible());
    EXPECT_FALSE(rows->isVisible());
    const QRect said = inWindow(noMatch);
    EXPECT_TRUE(listArea.contains(said.center()))
        << "said at " << said.center().y() << ", the rows took " << listArea.top() << ".." << listArea.bottom();
    EXPECT_LT(std::abs(said.center().y() - listArea.center().y()), listArea.height() / 4) << "in the middle";

    find<QLineEdit>(u"searchField"_s)->clear();
    EXPECT_TRUE(rows->isVisible());
    EXPECT_FALSE(noMatch->isVisible());
}

TEST_F(TransactionsPageTest, ALongDescriptionLeavesEveryAmountInSightAndIsReadInFullAsTooltip) {
    const QString longText = u"Druck: "_s + QString(u"Abschlussbericht_Endfassung_wirklich_final "_s).repeated(8);
    QByteArray journal = kJournal;
    journal.replace("Druck: Plakat", longText.toUtf8());
    // Enough rows for a vertical scroll bar, which takes its width from the rows.
    QByteArray more;
    for (int i = 0; i < 30; ++i) {
        more += R"(,{"value":-10,"description":"Druck","without_receipt":false,"admin_id":0,)"
                R"("timestamp":"2025-10-01 08:00:00"})";
    }
    journal.insert(journal.size() - 1, more);
    backend.on(u"GET"_s, u"/journal"_s, 200, journal);
    open();
    auto* rows = find<QListView>(u"transactionRows"_s);
    ASSERT_TRUE(rows && rows->isVisible());
    ASSERT_EQ(rows->model()->rowCount(), 34);
    const QRect shown = rows->viewport()->rect();
    for (int row = 0; row < rows->model()->rowCount(); ++row) {
        const QRect rect = rows->visualRect(rows->model()->index(row, 0));
        EXPECT_LE(rect.right(), shown.right())
            << "row " << row << " is " << rect.width() << " wide in " << shown.width();
    }
    EXPECT_EQ(rows->horizontalScrollBar()->maximum(), 0);
    EXPECT_FALSE(rows->horizontalScrollBar()->isVisible());
    const QString tip = rows->model()->index(2, 0).data(Qt::ToolTipRole).toString();
    EXPECT_TRUE(tip.contains(longText)) << tip.toStdString();
    EXPECT_TRUE(tip.contains(u"2025-12-20 11:00:00"_s)) << tip.toStdString();
}

struct ThemeCase {
    const char* name;
    const ThemeDefinition& (*definition)();
};

void PrintTo(const ThemeCase& row, std::ostream* os) {
    *os << row.name;
}

class ThemedTransactionsPage : public TransactionsPageTest, public ::testing::WithParamInterface<ThemeCase> {
protected:
    ThemedTransactionsPage() { applyTheme(GetParam().definition()); }
    ~ThemedTransactionsPage() override { qApp->setStyleSheet({}); }
};

// Opened by a click, the box has the focus and with it the theme's thicker border.
TEST_P(ThemedTransactionsPage, ThePeriodListShowsEveryEntry) {
    open();
    auto* period = find<QComboBox>(u"periodChoice"_s);
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    period->setFocus(Qt::MouseFocusReason);
    ASSERT_TRUE(period->hasFocus());
    period->showPopup();
    QAbstractItemView* list = period->view();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(list->window()));
    test::drainEvents(); // the pop-up settles its size and scroll arrows once it is on the screen
    EXPECT_EQ(list->verticalScrollBar()->maximum(), 0);
    const QRect inside = list->viewport()->rect();
    for (int row = 0; row < period->count(); ++row) {
        const QRect entry = list->visualRect(period->model()->index(row, 0));
        EXPECT_TRUE(entry.top() >= inside.top() && entry.bottom() <= inside.bottom())
            << period->itemText(row).toStdString() << " at " << entry.top() << ".." << entry.bottom() << " of "
            << inside.height();
    }
    period->hidePopup();
}

INSTANTIATE_TEST_SUITE_P(Themes, ThemedTransactionsPage,
                         ::testing::Values(ThemeCase{"Orbel", orbelTheme}, ThemeCase{"Dark", darkTheme}),
                         test::CaseName());

TEST_F(TransactionsPageTest, SavingWritesThePdfUnderTransactionsWithTitleAndHeadingsAndNeverOverwrites) {
    open();
    openSheet();
    // The sheet is waited for, because clicking its button before it is visible would go through a
    // null pointer.
    ASSERT_TRUE(test::eventually([&] { return sheetButton(u"sheetSave"_s) != nullptr; }));
    EXPECT_NE(sheetButton(u"sheetShare"_s), nullptr);
    sheetButton(u"sheetSave"_s)->click();
    const QString message = u"PDF unter \""_s + savedFolder() + u"\" gespeichert"_s;
    ASSERT_TRUE(waitForSnack(message));
    EXPECT_EQ(sheetButton(u"sheetShare"_s), nullptr) << "saving closes the sheet";
    // The name carries the moment of the fake clock, down to the milliseconds.
    ASSERT_EQ(savedFiles(), QStringList{u"transaktionen_2026-01-15T12:00:00.000.pdf"_s});

    QFile file(savedFolder() + u"/"_s + savedFiles().first());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QString text = pdfText(file.readAll());
    // The date after "seit" is that of the oldest booking, the last in the journal.
    EXPECT_TRUE(
        text.contains(u"Orbel Dadevavarad Druckvolumen und Aufladungen für \"demo\" seit 2025-11-03 08:00:00"_s))
        << text.toStdString();
    for (const QString& heading : JournalExport::headings()) {
        EXPECT_TRUE(text.contains(heading)) << heading.toStdString();
    }
    EXPECT_TRUE(text.contains(u"Aufladung, PayPal"_s));
    // The -60 cents of the first booking, written in euros.
    EXPECT_TRUE(text.contains(u"-0.60"_s));

    // "Öffnen" opens the file, not the folder.
    SnackBar* bar = snacks->entries().last().bar;
    ASSERT_TRUE(bar && bar->actionButton());
    EXPECT_EQ(snacks->entries().last().duration, 3s);
    bar->actionButton()->click();
    EXPECT_EQ(fileOpener->opened(), QStringList{file.fileName()});

    // The same moment again: a second file beside the first.
    snacks->clear();
    // The clock has not moved, so the export arrives at the same file name and has to find
    // another. The log was cleared first, or the wait below would be met by the first message.
    page->exportJournal(false);
    ASSERT_TRUE(waitForSnack(message));
    EXPECT_EQ(savedFiles().size(), 2);
}

TEST_F(TransactionsPageTest, SharingHandsTheFileToTheShareSheetAndKeepsTheSheetOpen) {
    open();
    openSheet();
    ASSERT_TRUE(test::eventually([&] { return sheetButton(u"sheetShare"_s) != nullptr; }));
    sheetButton(u"sheetShare"_s)->click();
    ASSERT_TRUE(test::eventually([&] { return shareSheet->requests().size() == 1; }, 10s));
    const ShareRequest& request = shareSheet->requests().first();
    EXPECT_EQ(request.mimeTypes, QStringList{u"application/pdf"_s});
    EXPECT_EQ(request.subject, u"Transaktionen vom 2026-01-15T12:00:00.000"_s);
    ASSERT_EQ(request.paths.size(), 1);
    const QFileInfo file(request.paths.first());
    EXPECT_EQ(file.fileName(), u"transaktionen_2026-01-15T12:00:00.000.pdf"_s);
    EXPECT_EQ(QFileInfo(file.absolutePath()).absolutePath(), pathProvider->temporaryDirectory())
        << "in this run's folder inside the temporary folder";
    EXPECT_TRUE(file.exists());
    // The statement is the user's alone, and goes when the share sheet is closed.
    EXPECT_EQ(modeOf(file.filePath()), 0600u);
    EXPECT_EQ(modeOf(file.absolutePath()), 0700u);
    EXPECT_NE(sheetButton(u"sheetShare"_s), nullptr) << "the sheet stays";
    ASSERT_TRUE(request.finished);
    request.finished(ShareOutcome::Dismissed);
    EXPECT_FALSE(QFile::exists(request.paths.first()));
}

TEST_F(TransactionsPageTest, OnIosTheButtonSharesAtOnce) {
    open(TargetPlatform::Ios);
    // The same button as elsewhere, but here it leads straight to the share sheet, and no bottom
    // sheet is even created.
    openSheet();
    ASSERT_TRUE(test::eventually([&] { return shareSheet->requests().size() == 1; }, 10s));
    EXPECT_EQ(window.findChild<BottomSheet*>(), nullptr);
}

TEST_F(TransactionsPageTest, TheExportOfAFilteredListSaysWhichPeriod) {
    open();
    auto* period = find<QComboBox>(u"periodChoice"_s);
    period->setCurrentIndex(period->findText(u"Dieser Monat"_s));
    page->exportJournal(false);
    ASSERT_TRUE(waitForSnack(u"PDF unter \""_s + savedFolder() + u"\" gespeichert"_s));
    QFile file(savedFolder() + u"/"_s + savedFiles().first());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QString text = pdfText(file.readAll());
    // The start is now the oldest booking shown, 2 January, not the oldest in the journal, and the
    // period follows in brackets.
    EXPECT_TRUE(text.contains(u"für \"demo\" seit 2026-01-02 18:00:00 (Januar 2026)"_s)) << text.toStdString();
    EXPECT_FALSE(text.contains(u"Druck: Plakat"_s)) << "only what is shown";
}

TEST_F(TransactionsPageTest, AFolderThatTakesNoFileIsReported) {
    // A file where the folder should be.
    const QString blocked = pathProvider->root() + u"/blocked"_s;
    // Opening for writing creates the file. As its path is then used as the documents directory,
    // no folder can be made beneath it and saving has to fail.
    QFile blocker(blocked);
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    pathProvider->setDocumentsDirectory(blocked);
    open();
    page->exportJournal(false);
    EXPECT_TRUE(waitForSnack(u"Die PDF konnte nicht gespeichert werden"_s));
}

TEST_F(TransactionsPageTest, NothingHappensWhileTheJournalHoldsNoResult) {
    open(TargetPlatform::Linux, false);
    page->exportJournal(false);
    page->exportJournal(true);
    // An export is an object in the window from its start until its document is handled.
    EXPECT_TRUE(window.findChildren<JournalExport*>().isEmpty()) << "no export under way";
    ASSERT_TRUE(test::pendingRan());
    EXPECT_TRUE(snacks->texts().isEmpty());
    EXPECT_TRUE(shareSheet->requests().isEmpty());
    EXPECT_FALSE(QDir(savedFolder()).exists());
}

} // namespace
} // namespace quirevo
