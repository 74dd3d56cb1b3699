// The job details and the copy list against the stand-in print service that the ctest fixture
// "quirevo_backend" runs, through a logged-in session as the program has it.

#include <QAbstractButton>
#include <QDialog>
#include <QLineEdit>
#include <QMainWindow>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QTest>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "app_settings.h"
#include "auth/auth_bloc.h"
#include "backend_environment.h"
#include "blocs/camera_bloc.h"
#include "blocs/locale_bloc.h"
#include "blocs/theme_bloc.h"
#include "common/clock.h"
#include "eventually.h"
#include "fake_clock.h"
#include "fake_db_store.h"
#include "fake_qr_scanner.h"
#include "joblist/joblist_bloc.h"
#include "journal/journal_bloc.h"
#include "pages/jobdetails/jobdetails_page.h"
#include "pages/jobdetails/joboption_switches.h"
#include "pages/joblist/joblist_page.h"
#include "pages/joblist/joblist_scan_list.h"
#include "pages/joblist/lock_mark.h"
#include "platform/plugin_registry.h"
#include "preview/preview_bloc.h"
#include "print_queue/print_queue_bloc.h"
#include "session.h"
#include "simple_pdf.h"
#include "stand_in_session.h"
#include "upload/upload_bloc.h"
#include "user/user_bloc.h"
#include "widgets/navigator.h"

namespace quirevo {
namespace {

using json = nlohmann::json;
using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

// An upper limit for waits on a real service, not a fixed delay; a condition that is met earlier
// ends the wait.
constexpr auto kWait = 20s;

class ScreensIntegrationTest : public test::StandInSession {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(StandInSession::SetUp());
        pointAt(settings);
        name = test::uniqueUserName(u"kopierer"_s);
        ASSERT_TRUE(registerAccount(name, password));
    }
    void TearDown() override {
        delete navigator;
        navigator = nullptr;
        if (session) {
            // Calls still on their way end before the session goes: nothing is left waiting at exit.
            const SessionUnits& units = session->units();
            EXPECT_TRUE(test::settled(units.joblist, kWait));
            EXPECT_TRUE(test::settled(units.printQueue, kWait));
            EXPECT_TRUE(test::settled(units.user, kWait));
            EXPECT_TRUE(test::settled(units.journal, kWait));
            EXPECT_TRUE(test::settled(units.preview, kWait));
        }
        session.reset();
    }

    // Logs in as the test's own user, with `cents` of credit.
    void login(TargetPlatform platform, int cents) {
        scope.platform = platform;
        session = std::make_unique<Session>(scope, clock);
        {
            const auto turn = service().loginTurn();
            ASSERT_TRUE(turn);
            session->authBloc().onLogin(name, password, false);
            ASSERT_TRUE(test::eventually([&] { return session->authBloc().state()->isAuthorized; }, kWait));
        }
        ASSERT_TRUE(test::eventually([&] { return session->units().joblist.state()->isResult; }, kWait));
        if (cents > 0) {
            JournalBloc& journal = session->units().journal;
            // The body is the code as a JSON string.
            journal.onAddTransaction(u'"' + service().mintTopUpCode(cents) + u'"');
            ASSERT_TRUE(test::eventually(
                [&] { return journal.state()->isResult && journal.state()->value->credit == cents; }, kWait));
        }
    }

    void show(QWidget* first) {
        // The window takes over the navigator, but TearDown() deletes it earlier so that the pages
        // end before the session.
        navigator = new Navigator;
        navigator->push(first);
        window.setCentralWidget(navigator);
        window.resize(1000, 760);
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    }

    // The admin interface of the service: method, path and body; the answer's status and body.
    std::pair<int, QByteArray> admin(const QByteArray& method, const QString& path, const QByteArray& body = {}) {
        QNetworkAccessManager client;
        QNetworkRequest request(QUrl(u"https://"_s + service().host + path));
        QSslConfiguration ssl = QSslConfiguration::defaultConfiguration();
        ssl.addCaCertificates(QSslCertificate::fromPath(service().caFile));
        request.setSslConfiguration(ssl);
        request.setRawHeader("X-Admin-Key", service().adminKey.toUtf8());
        request.setHeader(QNetworkRequest::ContentTypeHeader, u"application/pdf"_s);
        QNetworkReply* reply = client.sendCustomRequest(request, method, body);
        EXPECT_TRUE(QTest::qWaitFor([&] { return reply->isFinished(); }, 20000));
        const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        const QByteArray answer = reply->readAll();
        reply->deleteLater();
        return {status, answer};
    }

    // Jobs printed at `device` for this test's user.
    std::vector<json> printedAt(const QString& device) {
        // The printer's list may hold jobs of other users, so the entries are filtered by owner.
        // An entry without an owner counts as an empty name and is left out.
        const auto [status, body] = admin("GET", u"/admin/printers/"_s + device + u"/printed"_s);
        EXPECT_EQ(status, 200);
        std::vector<json> mine;
        for (const json& entry : json::parse(body.toStdString(), nullptr, false)) {
            if (entry.value("owner", "") == name.toStdString()) {
                mine.push_back(entry);
            }
        }
        return mine;
    }

    const QString password = u"Geheim123"_s;
    QString name;
    // Starts at the present time because the service runs on real time, and then moves only when
    // advanced.
    test::FakeClock clock{QDateTime::currentDateTime()};
    test::FakeDBStore store;
    AppSettings settings;
    PluginRegistry plugins;
    UnitPtr<ThemeBloc> theme = makeUnit<ThemeBloc>(store);
    UnitPtr<CameraBloc> camera = makeUnit<CameraBloc>(store);
    UnitPtr<LocaleBloc> locale = makeUnit<LocaleBloc>(QStringList{u"en"_s, u"de"_s});
    AppScope scope{settings, TargetPlatform::Android, plugins, DBStoreProvider(store), *theme, *camera, *locale, clock};
    QMainWindow window;
    std::unique_ptr<Session> session;
    Navigator* navigator = nullptr;
};

TEST_F(ScreensIntegrationTest, CopyListPrintsAScanOnceAndBooksItOnce) {
    auto scanner = std::make_unique<test::FakeQrScanner>();
    scanner->setResult(QrScanText{kScanPrinter});
    plugins.add(u"QrScannerPlugin"_s, std::move(scanner));
    login(TargetPlatform::Android, 500);
    auto* home = new JoblistPage(scope, session->units());
    show(home);
    home->tapTab(2);
    JoblistScanList* list = nullptr;
    ASSERT_TRUE(test::eventually([&] { return (list = window.findChild<JoblistScanList*>()) != nullptr; }));
    ASSERT_TRUE(test::eventually([&] { return list->lockMark()->isLocked(); }, kWait)) << "the printer is reserved";

    const auto [status, scan] = admin("POST", u"/admin/printers/%1/scan"_s.arg(kScanPrinter), test::simplePdf(2));
    ASSERT_EQ(status, 201) << scan.toStdString();
    const qint64 scanId = json::parse(scan.toStdString())["id"].get<qint64>();
    // Every second the list fetches again; the scan is in many of the results.
    ASSERT_TRUE(test::eventually(
        [&] {
            clock.advance(1s);
            return list->handledIds().contains(scanId) && test::settled(session->units().joblist, 5s);
        },
        kWait));
    for (int i = 0; i < 4; ++i) {
        clock.advance(1s);
        ASSERT_TRUE(test::settled(session->units().joblist, kWait));
    }
    const std::vector<json> printed = printedAt(kScanPrinter);
    ASSERT_EQ(printed.size(), 1u);
    EXPECT_EQ(printed.front()["id"].get<qint64>(), scanId);

    JournalBloc& journal = session->units().journal;
    journal.onRefresh();
    ASSERT_TRUE(test::eventually([&] { return journal.state()->isResult && test::settled(journal); }, kWait));
    int bookings = 0;
    for (const Transaction& t : *journal.state()->value->transactions) {
        bookings += t.description.contains(u"auf Drucker "_s + kScanPrinter) ? 1 : 0;
    }
    EXPECT_EQ(bookings, 1);
    EXPECT_EQ(journal.state()->value->credit, 500 - printed.front()["price"].get<qint64>());

    // Back to the print list releases the printer for the tests that print there.
    home->onBack();
    EXPECT_TRUE(test::eventually([&] { return !session->units().printQueue.state()->isLocked; }, kWait));
}

TEST_F(ScreensIntegrationTest, DetailsRaiseCopiesAndSetARangeOnTheService) {
    login(TargetPlatform::Linux, 0);
    JoblistBloc& jobs = session->units().joblist;
    session->units().upload.onUpload(test::simplePdf(3), u"drei-seiten.pdf"_s);
    const Job* job = nullptr;
    ASSERT_TRUE(test::eventually(
        [&] {
            clock.advance(1s);
            jobs.onRefresh();
            if (!test::settled(jobs, 5s) || !jobs.state()->value) {
                return false;
            }
            for (const Job& j : *jobs.state()->value) {
                if (j.info && j.info->filename == u"drei-seiten.pdf"_s) {
                    job = &j;
                }
            }
            return job != nullptr;
        },
        kWait));
    const qint64 id = job->id;
    auto* details = new JobdetailsPage(scope, session->units(), *job);
    show(new QWidget);
    navigator->push(details);

    // What the unit holds once the service has taken a change.
    auto held = [&]() -> JobOptions {
        const std::shared_ptr<const JobList> list = jobs.jobs();
        const int at = jobs.getIndexById(id);
        return at >= 0 && (*list)[at].options ? *(*list)[at].options : JobOptions{};
    };
    QTest::mouseClick(window.findChild<QAbstractButton*>(u"copiesUp"_s), Qt::LeftButton);
    ASSERT_TRUE(test::eventually([&] { return held().copies == 2; }, kWait));
    QTimer::singleShot(0, [&] {
        auto* dialog = window.findChild<QDialog*>(u"rangeDialog"_s);
        ASSERT_TRUE(dialog);
        auto* field = dialog->findChild<QLineEdit*>(u"optionField"_s);
        field->selectAll();
        QTest::keyClicks(field, u"1-2"_s);
        QTest::mouseClick(dialog->findChild<QAbstractButton*>(u"optionOkay"_s), Qt::LeftButton);
    });
    details->options()->editRange();
    ASSERT_TRUE(test::eventually([&] { return held().range == u"1-2"_s; }, kWait));

    // A unit of its own asks the service what it has now.
    auto fresh = makeUnit<JoblistBloc>(environment());
    fresh->onStart(session->authBloc().state()->token.value_or(QString()));
    ASSERT_TRUE(test::eventually([&] { return fresh->state()->isResult; }, kWait));
    const int index = fresh->getIndexById(id);
    ASSERT_GE(index, 0);
    const JobOptions& options = *(*fresh->state()->value)[index].options;
    EXPECT_EQ(options.copies, 2);
    EXPECT_EQ(options.range, u"1-2"_s);
}

} // namespace
} // namespace quirevo
