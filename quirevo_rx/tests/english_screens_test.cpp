/*
 * Opens the program's screens in English against scripted backend answers and fails on any German
 * text still found in a widget. The German texts are read from the translation file and turned
 * into patterns. For each table entry the test starts a session, loads the jobs, opens one screen
 * and waits for its expected English texts. Only then does it match the texts under the window
 * against the patterns, because a screen that is still empty would pass without proving anything.
 * A separate test checks the wording of the journal export without opening a screen.
 */
#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAction>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpression>
#include <QTabBar>
#include <QXmlStreamReader>

#include <gtest/gtest.h>

#include "app_translator.h"
#include "case_name.h"
#include "exceptions/api_exception.h"
#include "joblist/joblist_bloc.h"
#include "pages/credit/journal_export.h"
#include "pages/credit/transactions_filter.h"
#include "pages/drawer/main_drawer.h"
#include "pages/jobdetails/details_dialog.h"
#include "pages/jobdetails/jobdetails_page.h"
#include "pages/joblist/joblist_page.h"
#include "pages/login_page.h"
#include "pages/root_page.h"
#include "pages/settings/default_options_dialog.h"
#include "routes.h"
#include "session_screen_fixture.h"
#include "upload/upload_bloc.h"

namespace quirevo {
namespace {

using test::PrintTo;

using namespace Qt::StringLiterals;

// The German texts of the program that read differently in English, as patterns of the whole
// text: a placeholder stands for anything.
class GermanTexts {
public:
    // Reads the file as a stream and decides on a message at its end tag, when both its source and
    // its translation are known. A message with an empty translation also counts as different from
    // its source, so German shown for want of a translation is reported too.
    GermanTexts() {
        QFile file(QStringLiteral(QUIREVO_ENGLISH_TS));
        if (!file.open(QIODevice::ReadOnly)) {
            // A constructor cannot use the ASSERT macros, so the failure is recorded and the list
            // stays empty; the size check in the test then stops the run.
            ADD_FAILURE() << "cannot read " << QUIREVO_ENGLISH_TS;
            return;
        }
        QXmlStreamReader xml(&file);
        QString context;
        QString source;
        QString english;
        while (!xml.atEnd()) {
            xml.readNext();
            if (xml.isStartElement() && xml.name() == u"name"_s) {
                // The context name comes once, before its messages, and holds for them until the
                // next one is read.
                context = xml.readElementText();
            } else if (xml.isStartElement() && xml.name() == u"source"_s) {
                source = xml.readElementText();
                // Without this, a message that has no translation element would be compared with
                // the translation of the message before it.
                english.clear();
            } else if (xml.isStartElement() && (xml.name() == u"translation"_s || xml.name() == u"numerusform"_s)) {
                // Plural forms are child elements of the translation. Reading them as part of its
                // text avoids the parse error that nested elements raise by default.
                const QString text = xml.readElementText(QXmlStreamReader::IncludeChildElements);
                english = english.isEmpty() ? text : english;
            } else if (xml.isEndElement() && xml.name() == u"message"_s && english != source &&
                       context != u"AppTranslator"_s) {
                // The translator's language code is no text on screen.
                add(source);
            }
        }
        // A malformed file also ends the loop, since the reader reports its end after an error.
        // The texts read so far would then pass for the complete list.
        EXPECT_FALSE(xml.hasError()) << xml.errorString().toStdString();
    }

    // The German text that `shown` is made of, or an empty text when there is none.
    QString findIn(const QString& shown) const {
        // The patterns are tried in file order and the first match wins. The source is returned
        // rather than a flag so that the failure message can name it.
        for (const auto& [source, pattern] : m_patterns) {
            if (pattern.match(shown).hasMatch()) {
                return source;
            }
        }
        return {};
    }
    qsizetype size() const { return m_patterns.size(); }

private:
    void add(const QString& source) {
        QString pattern = QRegularExpression::escape(source);
        pattern.replace(QRegularExpression(uR"(%(\d|n))"_s), u".*"_s);
        // A message with a status or a name after it still begins with the German text.
        if (!source.contains(u'%') && source.trimmed().contains(u' ')) {
            // A text of several words may be followed by a non-letter and then anything: "Auftrag
            // löschen" also matches "Auftrag löschen: 404", but not "Auftrag löschende". A single
            // word gets no such tail, or every English phrase beginning with the same word would
            // be reported.
            pattern += u"(?:[^\\p{L}].*)?"_s;
        }
        // Anchoring makes the pattern cover the whole text, so a German word inside a longer
        // English text is no match. The option lets the tail run across line breaks.
        m_patterns.emplace_back(source, QRegularExpression(QRegularExpression::anchoredPattern(pattern),
                                                           QRegularExpression::DotMatchesEverythingOption));
    }
    // Each source text beside the pattern made from it, in file order.
    std::vector<std::pair<QString, QRegularExpression>> m_patterns;
};

// Every text a widget under `root` shows or speaks: its own, its actions' and its items'.
QStringList textsUnder(const QWidget* root) {
    // Visibility is not checked, so texts of hidden widgets are collected as well.
    QStringList texts;
    auto addAction = [&texts](const QAction* action) {
        texts << action->text() << action->toolTip() << action->iconText();
    };
    QList<QWidget*> widgets = root->findChildren<QWidget*>();
    // findChildren leaves out the root itself, so it is added by hand. The cast only fits the
    // list's element type; the widgets are just read.
    widgets.prepend(const_cast<QWidget*>(root));
    for (const QWidget* widget : std::as_const(widgets)) {
        texts << widget->toolTip() << widget->accessibleName() << widget->accessibleDescription()
              << widget->windowTitle();
        if (const auto* label = qobject_cast<const QLabel*>(widget)) {
            texts << label->text();
        } else if (const auto* button = qobject_cast<const QAbstractButton*>(widget)) {
            texts << button->text();
        } else if (const auto* field = qobject_cast<const QLineEdit*>(widget)) {
            texts << field->text() << field->placeholderText();
        } else if (const auto* box = qobject_cast<const QComboBox*>(widget)) {
            for (int i = 0; i < box->count(); ++i) {
                texts << box->itemText(i);
            }
        } else if (const auto* tabs = qobject_cast<const QTabBar*>(widget)) {
            for (int i = 0; i < tabs->count(); ++i) {
                texts << tabs->tabText(i) << tabs->tabToolTip(i);
            }
        } else if (const auto* view = qobject_cast<const QAbstractItemView*>(widget); view && view->model()) {
            const QAbstractItemModel& model = *view->model();
            // Only top-level rows and their first column are read; a tree or a table with texts
            // elsewhere would need more here.
            for (int row = 0; row < model.rowCount(); ++row) {
                // Delegates can paint texts from custom roles, so the roles from 0 to 272
                // (Qt::UserRole is 256) are tried and values that are not strings are skipped.
                for (int role = 0; role <= Qt::UserRole + 16; ++role) {
                    const QVariant value = model.index(row, 0).data(role);
                    if (value.typeId() == QMetaType::QString) {
                        texts << value.toString();
                    }
                }
            }
        }
        for (const QAction* action : widget->actions()) {
            addAction(action);
        }
    }
    // A null string equals an empty one in Qt, so this removes both kinds.
    texts.removeAll(QString());
    return texts;
}

// The table's texts depend on this data: the home screen expects "3 jobs in the list", and
// "Untitled" goes with the job that has an empty filename.
const QByteArray kJobs =
    R"([{"id":1,"timestamp":1700000000,"info":{"filename":"bericht.pdf","pagecount":4,"colored":0},)"
    R"("options":{"copies":1,"keep":false,"color":false,"a3":false,"displayname":"Bericht"}},)"
    R"({"id":2,"timestamp":1700000100,"info":{"filename":"","pagecount":1},"options":{"copies":1}},)"
    R"({"id":3,"timestamp":1700000200,"info":{"filename":"plakat.pdf","pagecount":3,"colored":3},)"
    R"("options":{"copies":2,"keep":true,"color":true,"a3":true,"range":"","duplex":0,"nup":1}}])";
// Less credit than the jobs cost, so that the credit screen warns.
const QByteArray kUser = R"({"name":"demo","email":"","id":1,"card":81234567,"pin":1234,"credit":5,)"
                         R"("tokens":1,"token_id":1})";
const QByteArray kJournal =
    R"([{"value":500,"description":"Top-up","without_receipt":false,"admin_id":0,"timestamp":"2026-01-02 10:00:00"},)"
    R"({"value":-50,"description":"Print","without_receipt":false,"admin_id":0,"timestamp":"2026-01-03 10:00:00"}])";
// The raw strings need a delimiter of their own because the user agent contains a closing bracket
// followed by a quote, which would end a plain one.
const QByteArray kTokens =
    R"json([{"id":1,"user_agent":"QuirevoRx/1.0 (Linux)","ip":"10.0.0.1","location":"Berlin","created":0,)json"
    R"json("updated":0}])json";

class EnglishScreensTest : public test::SessionScreenTest {
protected:
    // The language and the answers are set before a test body can call startSession, so the
    // screens are built in English and find their data.
    EnglishScreensTest() {
        translator.apply(u"en"_s);
        backend.on(u"GET"_s, u"/jobs"_s, 200, kJobs);
        backend.on(u"GET"_s, u"/user"_s, 200, kUser);
        backend.on(u"GET"_s, u"/jobs/queue"_s, 200, R"([{"filename":"scan.pdf","uid":"1"}])");
        backend.on(u"GET"_s, u"/journal"_s, 200, kJournal);
        backend.on(u"GET"_s, u"/journal/credit"_s, 200, "5");
        backend.on(u"GET"_s, u"/user/tokens"_s, 200, kTokens);
    }
    // The session is closed here, in the derived destructor, while the translator member still
    // exists. This also runs after the export test, which never starts a session.
    ~EnglishScreensTest() override { closeSession(); }

    AppTranslator translator;
};

// What a screen of the table is opened with.
struct Screen {
    Navigator& navigator;
    const AppScope& scope;
    const SessionUnits& units;
    Session& session;
    test::FakeClock& clock;
    const Job& job;
};

struct ScreenCase {
    const char* name;
    std::function<void(const Screen&)> open;
    // Texts the screen shows once it has its data.
    QStringList english;
};

// The parameter is added in a class of its own so that the export test can use the plain fixture
// with TEST_F.
class EnglishScreens : public EnglishScreensTest, public testing::WithParamInterface<ScreenCase> {};

TEST_P(EnglishScreens, ShowNoGermanText) {
    const GermanTexts german;
    // With few or no patterns the search for German would succeed on any screen, so a file that
    // was not read properly has to stop the test here.
    ASSERT_GT(german.size(), 100) << "the translation's texts are read";
    startSession();
    units().joblist.onRefresh();
    ASSERT_TRUE(test::settled(units().joblist));
    // Taking the first element of an empty list is not allowed, hence the check before it.
    ASSERT_TRUE(units().joblist.state()->value && !units().joblist.state()->value->isEmpty());
    // A copy, which stays valid when a later refresh replaces the list's state.
    const Job job = units().joblist.state()->value->first();

    GetParam().open(Screen{*navigator, scope, units(), *session, clock, job});
    for (const QString& expected : GetParam().english) {
        // The texts are collected anew on each try because the screen fills as answers arrive.
        // They are compared whole, so the spaces in " Delete job" and "Remember login " count.
        EXPECT_TRUE(test::eventually([&] { return textsUnder(&window).contains(expected); }))
            << "no text \"" << expected.toStdString() << "\" among "
            << textsUnder(&window).join(u" | "_s).toStdString();
    }
    for (const QString& text : textsUnder(&window)) {
        const QString source = german.findIn(text);
        EXPECT_TRUE(source.isEmpty()) << "\"" << text.toStdString() << "\" is the German \"" << source.toStdString()
                                      << "\"";
    }
}

// Only the pointer to the name is captured, so pass string literals. A failed ASSERT leaves just
// the lambda; the test body carries on with its own checks.
std::function<void(const Screen&)> route(const char* name) {
    return [name](const Screen& screen) {
        ASSERT_TRUE(openRoute(screen.navigator, screen.scope, screen.units, QString::fromUtf8(name)));
    };
}

template <class Dialog>
void openDialog(Dialog* dialog) {
    // open() returns at once, whereas exec() would block before the texts could be checked. The
    // dialog is a window of its own, so textsUnder reaches it only if its chain of parents leads
    // to the searched window.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->open();
}

// Expected texts follow from the scripted answers: a credit of 5 reads "0.05€", and the empty
// address reads "No e-mail set".
INSTANTIATE_TEST_SUITE_P(
    Cases, EnglishScreens,
    testing::Values(
        ScreenCase{"HomeWithJobsDrawerAndUploadQueue",
                   [](const Screen& screen) {
                       route("/")(screen);
                       // The test body refreshes only the job list, so the upload queue, scripted
                       // with one entry for "1 job uploading...", is refreshed here.
                       screen.units.upload.onRefresh();
                   },
                   {u"3 jobs in the list"_s, u"Untitled"_s, u"Remaining credit: 0.05€"_s, u"No e-mail set"_s,
                    u"Settings"_s, u"1 job uploading..."_s, u"Processing..."_s}},
        ScreenCase{"Details",
                   [](const Screen& screen) {
                       screen.navigator.push(new JobdetailsPage(screen.scope, screen.units, screen.job));
                   },
                   {u"Job details"_s, u"Colour"_s, u"Long edge"_s, u"Pages per sheet"_s, u" Delete job"_s}},
        ScreenCase{
            "DetailsDialog",
            [](const Screen& screen) { openDialog(new DetailsDialog(screen.job, screen.clock, &screen.navigator)); },
            {u"Detected at upload:"_s, u"Landscape:"_s, u"No"_s, u"Close"_s}},
        ScreenCase{"Credit", route("/credit"), {u"Credit"_s, u"Recent transactions"_s, u"Custom"_s}},
        ScreenCase{"Transactions",
                   route("/credit/transactions"),
                   {u"Transactions"_s, u"This month"_s, u"Search descriptions"_s}},
        ScreenCase{"Settings",
                   route("/settings"),
                   {u"User"_s, u"Appearance"_s, u"Logged-in devices"_s, u"Printing"_s, u"Diagnostics"_s}},
        ScreenCase{"UserSettings",
                   route("/settings/user"),
                   {u"Change password/PIN"_s, u"Set default job options"_s, u"Show PIN"_s}},
        ScreenCase{
            "DefaultOptionsDialog",
            [](const Screen& screen) { openDialog(new DefaultOptionsDialog(screen.units.user, &screen.navigator)); },
            {u"Order on sheet"_s, u"Right then down"_s, u"Save"_s}},
        ScreenCase{"Appearance", route("/settings/appearance"), {u"Current theme"_s, u"Orbel Dark"_s}},
        ScreenCase{
            "Language", route("/settings/language"), {u"Current language"_s, u"Other languages"_s, u"English"_s}},
        ScreenCase{"Devices",
                   route("/settings/security"),
                   {u"Logged-in devices"_s, u"Location: Berlin, IP: 10.0.0.1"_s, u"Log out all other devices"_s}},
        ScreenCase{"Advanced", route("/settings/advanced"), {u"Use input fields instead of the camera"_s}},
        ScreenCase{"Printing", route("/settings/printing"), {u"Ask before printing from"_s}},
        ScreenCase{"Diagnostics", route("/settings/diagnostics"), {u"Last requests"_s, u"Copy for support"_s}},
        ScreenCase{"Login",
                   [](const Screen& screen) {
                       // The error message is built when the lambda runs, after the fixture has
                       // switched to English; a text built along with the table would come too
                       // early.
                       screen.navigator.push(
                           new LoginPage(screen.session.authBloc(), screen.clock,
                                         loginErrorMessage(ApiException(401, std::nullopt), u"help@example.org"_s)));
                       screen.clock.advance(std::chrono::seconds(1));
                   },
                   {u"Username/SN"_s, u"Remember login "_s, u"Register"_s, u"Guide"_s,
                    u"Error: name or password is wrong/user does not exist"_s}},
        ScreenCase{"Registration", route("/register"), {u"Register"_s, u"Confirm password"_s, u"e.g. maxmuster"_s}}),
    test::CaseName());

// The journal's PDF is written in the language of the screens, its month names too.
TEST_F(EnglishScreensTest, JournalExportIsInEnglish) {
    EXPECT_EQ(JournalExport::headings(), (QStringList{u"Amount in euros"_s, u"Description"_s, u"Time"_s}));
    const Transaction first{.value = 500, .description = u"Top-up"_s, .timestamp = u"2026-01-02 10:00:00"_s};
    // The title takes its "since" time from the transaction passed in.
    EXPECT_EQ(JournalExport::title(u"demo"_s, {first}),
              u"Orbel Dadevavarad print volume and top-ups for \"demo\" since 2026-01-02 10:00:00"_s);
    const TransactionsFilter filter{.period = TransactionsFilter::Period::lastMonth, .search = u"Print"_s};
    // The date is passed in, so the result does not depend on today: the month before 15 March
    // 2026 is February 2026.
    EXPECT_EQ(filter.titleSuffix(QDate(2026, 3, 15)), u" (February 2026, Search: \"Print\")"_s);
}

} // namespace
} // namespace quirevo
