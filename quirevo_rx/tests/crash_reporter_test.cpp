/*
 * Runs the crash reporter on temporary folders and reads back what it leaves there: JSON files for
 * reported errors and a text file for a fatal signal. A test constructs a reporter on a folder,
 * starts it with an endpoint and a release, reports, and then inspects the files. Where leftovers
 * of an earlier run are needed, one reporter fills the folder and goes out of scope before a
 * second starts on it. The network tests use local servers, so both sending and not sending can be
 * observed.
 */
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHostAddress>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>
#include <csignal>

#include <gtest/gtest.h>
#include <httplib.h>

#include "platform/desktop/local_crash_reporter.h"
#include "test_certificates.h"
#include "test_https_server.h"

namespace quirevo {
namespace {

using namespace Qt::StringLiterals;

// Parses a report into an object. A file that can't be opened fails the test without stopping it,
// and unreadable content gives an empty object, so the field checks that follow see empty values
// rather than crash.
QJsonObject readJson(const QString& path) {
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly));
    return QJsonDocument::fromJson(file.readAll()).object();
}

TEST(CrashReporterTest, ErrorReportCarriesContextAndTheScreensVisitedBefore) {
    QTemporaryDir dir;
    LocalCrashReporter reporter({dir.filePath(u"reports"_s), {}});
    reporter.start({}, u"Orbel Quirevo@1.2.3"_s);
    reporter.setContext(u"environment_config"_s, {{u"desktop"_s, true}, {u"direct_printer"_s, 0}});
    // Recorded before the error, because a report carries the screens that came before it. Their
    // order is kept, so crumbs[1] below is /settings.
    reporter.recordNavigation(u"/"_s);
    reporter.recordNavigation(u"/settings"_s);

    reporter.reportError(u"JoblistBloc"_s, u"unexpected end of JSON"_s, u"#0 frame"_s);

    const QStringList reports = reporter.pendingReports();
    // Fatal on purpose: first() may not be called on an empty list.
    ASSERT_EQ(reports.size(), 1);
    const QJsonObject report = readJson(reports.first());
    EXPECT_EQ(report[u"release"_s].toString(), u"Orbel Quirevo@1.2.3"_s);
    EXPECT_EQ(report[u"source"_s].toString(), u"JoblistBloc"_s);
    EXPECT_EQ(report[u"error"_s].toString(), u"unexpected end of JSON"_s);
    EXPECT_EQ(report[u"stacktrace"_s].toString(), u"#0 frame"_s);
    EXPECT_TRUE(report[u"contexts"_s][u"environment_config"_s][u"desktop"_s].toBool());
    const QJsonArray crumbs = report[u"breadcrumbs"_s].toArray();
    ASSERT_EQ(crumbs.size(), 2);
    // An entry has more text in front of the route, so the test compares just its end, with the
    // space that separates the two.
    EXPECT_TRUE(crumbs[1].toString().endsWith(u" /settings"_s));
}

TEST(CrashReporterTest, ReportsAreTheUsersOwnAndSmall) {
    QTemporaryDir dir;
    LocalCrashReporter reporter({dir.filePath(u"reports"_s), {}});
    reporter.start({}, u"Orbel Quirevo@1.2.3"_s);
    // 4 * 1024 * 1024 is 4194304, the count expected at the end of the shortened error below. The
    // text serves as error and as stack trace, so both fields have to be cut.
    const QString huge(4 * 1024 * 1024, u'x'); // an error text that came from a service's answer
    reporter.reportError(u"JoblistBloc"_s, huge, huge);

    const QStringList reports = reporter.pendingReports();
    ASSERT_EQ(reports.size(), 1);
    // Group and others get nothing, of the report or its folder.
    constexpr int groupAndOthers = 0x0077;
    EXPECT_EQ(QFile::permissions(reports.first()) & groupAndOthers, 0) << "no one else may read it";
    // A file without any permissions would pass the check above, so the owner's right to read is
    // tested as well.
    EXPECT_TRUE(QFile::permissions(reports.first()) & QFileDevice::ReadOwner);
    EXPECT_EQ(QFile::permissions(dir.filePath(u"reports"_s)) & groupAndOthers, 0);
    // Two fields are oversized, so a bound of four field limits leaves room for both after cutting
    // and for the rest of the JSON.
    EXPECT_LT(QFileInfo(reports.first()).size(), 4 * LocalCrashReporter::kMaxField);
    const QJsonObject report = readJson(reports.first());
    EXPECT_TRUE(report[u"error"_s].toString().startsWith(huge.left(100)));
    EXPECT_TRUE(report[u"error"_s].toString().endsWith(u"(4194304 characters)"_s));
}

// The DeathTest suffix makes GoogleTest run this suite ahead of the ordinary ones, before they can
// start threads that would disturb the child process.
TEST(CrashReporterDeathTest, FatalSignalLeavesAReportWithAStackTrace) {
    QTemporaryDir dir;
    // Worked out before the block below, so the child process writes where this one looks
    // afterwards.
    const QString reports = dir.filePath(u"reports"_s);
    // The block runs in a child process, which has to die of SIGSEGV itself: a handler that wrote
    // the report and then exited normally would fail here.
    EXPECT_EXIT(
        {
            LocalCrashReporter reporter({reports, {}});
            reporter.start({}, u"Orbel Quirevo@9"_s);
            std::raise(SIGSEGV);
        },
        testing::KilledBySignal(SIGSEGV), "");

    const QStringList files = QDir(reports).entryList({u"crash-*.txt"_s}, QDir::Files);
    ASSERT_EQ(files.size(), 1);
    QFile file(QDir(reports).filePath(files.first()));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray text = file.readAll();
    EXPECT_TRUE(text.contains("release: Orbel Quirevo@9")) << text.constData();
    EXPECT_TRUE(text.contains("signal: SEGV")) << text.constData();
    EXPECT_GT(text.count('\n'), 4) << "no stack frames: " << text.constData();
}

TEST(CrashReporterTest, ReportsOfEarlierRunsAreSentAndOnlyAcceptedOnesRemoved) {
    test::TestCertificates certificates;
    test::TestHttpsServer server(certificates);
    int answered = 0;
    server.route("POST", "/crash", [&answered](const httplib::Request&, httplib::Response& response) {
        // The first report is refused, the second accepted.
        response.status = ++answered == 1 ? 503 : 201;
    });
    QTemporaryDir dir;
    const QString reports = dir.filePath(u"reports"_s);
    {
        // The inner scope destroys this reporter before the next one is created, so its two files
        // are leftovers when sending begins.
        LocalCrashReporter earlier({reports, {}});
        earlier.start({}, u"r"_s);
        earlier.reportError(u"a"_s, u"first"_s, {});
        earlier.reportError(u"b"_s, u"second"_s, {});
    }

    // The CA file lets this reporter verify the test server's certificate.
    LocalCrashReporter reporter({reports, certificates.caFile()});
    reporter.start(u"https://"_s + server.host() + u"/crash"_s, u"r"_s);

    // Both conditions are needed: the second request can reach the server before its answer has
    // led to the file's removal. Of two reports, the one answered with 503 stays and the one
    // answered with 201 goes, which leaves one.
    EXPECT_TRUE(
        QTest::qWaitFor([&] { return server.received().size() == 2 && reporter.pendingReports().size() == 1; }, 10000));
    const auto received = server.received();
    ASSERT_EQ(received.size(), 2u);
    EXPECT_EQ(received[0].header("Content-Type"), "application/json");
    // The bodies are joined because the test does not fix which report is sent first.
    EXPECT_NE((received[0].body + received[1].body).find("\"first\""), std::string::npos);
    EXPECT_NE((received[0].body + received[1].body).find("\"second\""), std::string::npos);
}

TEST(CrashReporterTest, PlainHttpEndpointKeepsReportsLocal) {
    // A listener that would see the report if the rule were missing.
    QTcpServer listener;
    ASSERT_TRUE(listener.listen(QHostAddress::LocalHost));
    QTemporaryDir dir;
    const QString reports = dir.filePath(u"reports"_s);
    {
        LocalCrashReporter earlier({reports, {}});
        earlier.start({}, u"r"_s);
        earlier.reportError(u"a"_s, u"kept"_s, {});
    }
    LocalCrashReporter reporter({reports, {}});
    // The listener was opened without a port number, so the system chose one and it has to be read
    // back here.
    reporter.start(u"http://127.0.0.1:%1/crash"_s.arg(listener.serverPort()), u"r"_s);

    // The event loop runs meanwhile, so a request on its way would connect.
    EXPECT_FALSE(QTest::qWaitFor([&] { return listener.hasPendingConnections(); }, 500))
        << "a report went out over plain http";
    EXPECT_EQ(reporter.pendingReports().size(), 1);
}

TEST(CrashReporterTest, RepeatsOfAnErrorAreCountedInOneReport) {
    QTemporaryDir dir;
    LocalCrashReporter reporter({dir.filePath(u"reports"_s), {}});
    reporter.start({}, u"r"_s);
    for (int i = 0; i < 50; ++i) {
        // Source, text and trace are the same in all fifty calls, which is what lets them share
        // one report with a count of 50.
        reporter.reportError(u"JoblistBloc"_s, u"Connection refused"_s, u"#0 poll"_s);
    }
    // Same source but another text and no trace: this starts a second report with its own count of
    // 1.
    reporter.reportError(u"JoblistBloc"_s, u"unexpected end of JSON"_s, {});

    const QStringList reports = reporter.pendingReports();
    ASSERT_EQ(reports.size(), 2);
    EXPECT_EQ(readJson(reports[0])[u"error"_s].toString(), u"Connection refused"_s);
    EXPECT_EQ(readJson(reports[0])[u"count"_s].toInt(), 50);
    EXPECT_EQ(readJson(reports[1])[u"count"_s].toInt(), 1);
}

TEST(CrashReporterTest, OnlyTheNewestReportsAreKept) {
    QTemporaryDir dir;
    const QString folder = dir.filePath(u"reports"_s);
    // The third value is the number of reports to keep.
    LocalCrashReporter reporter({folder, {}, 5});
    reporter.start({}, u"r"_s);
    for (int i = 0; i < 12; ++i) {
        // The number makes the texts differ. Equal ones would be counted in a single report and
        // never reach the limit.
        reporter.reportError(u"source"_s, u"error %1"_s.arg(i), {});
    }

    const QStringList reports = reporter.pendingReports();
    ASSERT_EQ(reports.size(), 5);
    // Twelve errors, 0 to 11, with five kept: 12 - 5 = 7 are dropped, so the list runs from error
    // 7 to error 11, oldest first.
    EXPECT_EQ(readJson(reports.first())[u"error"_s].toString(), u"error 7"_s);
    EXPECT_EQ(readJson(reports.last())[u"error"_s].toString(), u"error 11"_s);
}

} // namespace
} // namespace quirevo
