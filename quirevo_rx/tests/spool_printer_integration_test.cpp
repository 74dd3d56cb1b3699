// A print job from another program, end to end without CUPS: the quirevo-spool backend is run
// the way the scheduler runs it, the program's spool watcher takes what it left in the folder,
// and the job shows up at the stand-in service (ctest fixture "quirevo_backend") with the
// options chosen in the print dialog.
#include <QDir>
#include <QNetworkAccessManager>
#include <QProcess>
#include <QRandomGenerator>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include "app_scope.h"
#include "app_settings.h"
#include "auth/auth_bloc.h"
#include "backend_environment.h"
#include "blocs/camera_bloc.h"
#include "blocs/locale_bloc.h"
#include "blocs/theme_bloc.h"
#include "common/clock.h"
#include "drain_events.h"
#include "fake_clock.h"
#include "fake_db_store.h"
#include "intake/spool_watcher.h"
#include "joblist/joblist_bloc.h"
#include "platform/plugin_registry.h"
#include "stand_in_service.h"
#include "upload/upload_bloc.h"

namespace quirevo {
namespace {

using namespace Qt::StringLiterals;

constexpr int kWaitMs = 20000;

// Three A4 pages, as a print dialog's PDF would bring them.
QByteArray threePagePdf() {
    QList<QByteArray> objects{"<< /Type /Catalog /Pages 2 0 R >>",
                              "<< /Type /Pages /Kids [3 0 R 4 0 R 5 0 R] /Count 3 >>"};
    for (int i = 0; i < 3; ++i) {
        objects.append("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 595 842] /Contents " + QByteArray::number(6 + i) +
                       " 0 R >>");
    }
    for (int i = 0; i < 3; ++i) {
        const QByteArray stream = "0 g 72 " + QByteArray::number(700 - 40 * i) + " 200 30 re f";
        objects.append("<< /Length " + QByteArray::number(stream.size()) + " >>\nstream\n" + stream + "\nendstream");
    }
    QByteArray pdf = "%PDF-1.4\n";
    QList<qsizetype> offsets;
    for (qsizetype n = 0; n < objects.size(); ++n) {
        offsets.append(pdf.size());
        pdf += QByteArray::number(n + 1) + " 0 obj\n" + objects[n] + "\nendobj\n";
    }
    const qsizetype xref = pdf.size();
    pdf += "xref\n0 " + QByteArray::number(objects.size() + 1) + "\n0000000000 65535 f \n";
    for (const qsizetype offset : offsets) {
        pdf += QByteArray::number(offset).rightJustified(10, '0') + " 00000 n \n";
    }
    return pdf + "trailer\n<< /Size " + QByteArray::number(objects.size() + 1) + " /Root 1 0 R >>\nstartxref\n" +
           QByteArray::number(xref) + "\n%%EOF\n";
}

// Waits for the unit's next state that is not busy after `action`.
template <typename Unit>
auto settle(Unit& unit, const std::function<void()>& action) {
    const auto before = unit.state();
    action();
    EXPECT_TRUE(QTest::qWaitFor([&] { return unit.state() != before && !unit.state()->isBusy; }, kWaitMs));
    return unit.state();
}

class SpoolPrinterIntegration : public testing::Test {
protected:
    void SetUp() override {
        const auto service = test::StandInService::locate();
        ASSERT_TRUE(service) << "no running stand-in service (ctest fixture quirevo_backend)";
        environment =
            std::make_unique<BackendEnvironment>(client, BackendEnvironment::Options{service->host, service->caFile});
        auto auth = makeUnit<AuthBloc>(*environment, Clock::system());
        const auto state = settle(*auth, [&] { auth->onLogin(u"demo"_s, u"demo1234"_s, false); });
        ASSERT_TRUE(state->isAuthorized) << state->toString().toStdString();
        token = state->token.value_or(QString());
        uploads = makeUnit<UploadBloc>(*environment);
        settle(*uploads, [&] { uploads->onStart(token); });
        jobs = makeUnit<JoblistBloc>(*environment);
        settle(*jobs, [&] { jobs->onStart(token); });
    }

    // Runs the backend as the scheduler does for job 41 with the given title, copies and options.
    void print(const QString& title, int copies, const QString& cupsOptions, const QByteArray& pdf) {
        QProcess backend;
        QProcessEnvironment processEnvironment = QProcessEnvironment::systemEnvironment();
        processEnvironment.insert(u"DEVICE_URI"_s, u"quirevo-spool:"_s + spool.path());
        backend.setProcessEnvironment(processEnvironment);
        backend.start(QString::fromUtf8(QUIREVO_SPOOL_PROGRAM),
                      {u"41"_s, u"anna"_s, title, QString::number(copies), cupsOptions});
        ASSERT_TRUE(backend.waitForStarted());
        backend.write(pdf);
        backend.closeWriteChannel();
        ASSERT_TRUE(backend.waitForFinished(kWaitMs));
        ASSERT_EQ(backend.exitCode(), 0) << backend.readAllStandardError().toStdString();
    }

    std::optional<Job> findJob(const QString& filename) {
        const auto state = settle(*jobs, [&] { jobs->onRefresh(); });
        if (state->isResult) {
            for (const Job& job : *state->value) {
                if (job.info && job.info->filename == filename) {
                    return job;
                }
            }
        }
        return std::nullopt;
    }

    QNetworkAccessManager client;
    std::unique_ptr<BackendEnvironment> environment;
    QString token;
    UnitPtr<UploadBloc> uploads;
    UnitPtr<JoblistBloc> jobs;
    QTemporaryDir spool;
    test::FakeClock clock;
    test::FakeDBStore store;
    AppSettings settings;
    PluginRegistry plugins;
    UnitPtr<ThemeBloc> theme = makeUnit<ThemeBloc>(store);
    UnitPtr<CameraBloc> camera = makeUnit<CameraBloc>(store);
    UnitPtr<LocaleBloc> locale = makeUnit<LocaleBloc>(QStringList{u"en"_s, u"de"_s});
    AppScope scope{settings, TargetPlatform::Linux, plugins, DBStoreProvider(store), *theme, *camera, *locale, clock};
};

TEST_F(SpoolPrinterIntegration, APrintedDocumentBecomesAJobWithTheDialogsOptions) {
    const QString title = u"Bericht "_s + QString::number(QRandomGenerator::global()->generate() % 1000000000);
    SpoolWatcher watcher(scope, *uploads, spool.path());
    QSignalSpy ended(&watcher, &SpoolWatcher::uploadEnded);
    ASSERT_TRUE(watcher.start());

    // What the scheduler hands over for lp -n 2 -o sides=two-sided-long-edge -o ColorModel=Gray.
    print(title, 2,
          u"ColorModel=Gray finishings=3 number-up=1 print-color-mode=monochrome sides=two-sided-long-edge "
          "Duplex=DuplexNoTumble"_s,
          threePagePdf());
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            clock.advance(SpoolWatcher::kSettleTime);
            return !ended.isEmpty();
        },
        kWaitMs))
        << "the watcher never uploaded the spooled document";
    EXPECT_TRUE(ended.first().at(1).toBool()) << "the service refused it";
    EXPECT_TRUE(QDir(spool.path()).isEmpty(QDir::Files | QDir::Hidden)) << "the PDF and its options are gone";

    std::optional<Job> job;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            job = findJob(title);
            return job.has_value();
        },
        kWaitMs))
        << "the upload never became a job";
    ASSERT_TRUE(job->info && job->options);
    EXPECT_EQ(job->info->pagecount, 3);
    EXPECT_EQ(job->options->copies, 2);
    EXPECT_EQ(job->options->duplex, 1);
    EXPECT_EQ(job->options->color, false);
    EXPECT_EQ(job->options->a3, false);
    settle(*jobs, [&] { jobs->onDeleteById(job->id); });
}

} // namespace
} // namespace quirevo
