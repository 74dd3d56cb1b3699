// A print job from another program, end to end without CUPS: the quirevo-spool backend is run
// the way the scheduler runs it, the program's spool watcher takes what it left in the folder,
// and the job shows up at the stand-in service (ctest fixture "quirevo_backend") with the
// options chosen in the print dialog.
#include <QDir>
#include <QProcess>
#include <QRandomGenerator>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>
#include <pwd.h>
#include <unistd.h>

#include "app_scope.h"
#include "app_settings.h"
#include "blocs/camera_bloc.h"
#include "blocs/locale_bloc.h"
#include "blocs/theme_bloc.h"
#include "drain_events.h"
#include "fake_clock.h"
#include "fake_db_store.h"
#include "intake/spool_watcher.h"
#include "joblist/joblist_bloc.h"
#include "platform/plugin_registry.h"
#include "program_beside.h"
#include "simple_pdf.h"
#include "stand_in_session.h"
#include "test_app_scope.h"
#include "upload/upload_bloc.h"

namespace quirevo {
namespace {

using namespace Qt::StringLiterals;

constexpr int kWaitMs = 20000;

// Waits for the unit's next state that is not busy after `action`.
template <typename Unit>
auto settle(Unit& unit, const std::function<void()>& action) {
    const auto before = unit.state();
    action();
    EXPECT_TRUE(QTest::qWaitFor([&] { return unit.state() != before && !unit.state()->isBusy; }, kWaitMs));
    return unit.state();
}

// The printer writes a job as the user who printed it, into that user's folder.
QString userName() {
    const passwd* me = ::getpwuid(::geteuid());
    return me ? QString::fromLocal8Bit(me->pw_name) : QString();
}

class SpoolPrinterIntegration : public test::StandInSession, public test::TestAppScope {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(StandInSession::SetUp());
        token = freshAccount(u"drucker"_s).token;
        ASSERT_FALSE(token.isEmpty());
        uploads = makeUnit<UploadBloc>(environment());
        settle(*uploads, [&] { uploads->onStart(token); });
        jobs = makeUnit<JoblistBloc>(environment());
        settle(*jobs, [&] { jobs->onStart(token); });
    }

    // Runs the backend as the scheduler does for job 41 with the given title, copies and options.
    void print(const QString& title, int copies, const QString& cupsOptions, const QByteArray& pdf) {
        QProcess backend;
        QProcessEnvironment processEnvironment = QProcessEnvironment::systemEnvironment();
        processEnvironment.insert(u"DEVICE_URI"_s, u"quirevo-spool:"_s + spool.path());
        backend.setProcessEnvironment(processEnvironment);
        backend.start(test::programBeside(u"quirevo-spool"_s),
                      {u"41"_s, userName(), title, QString::number(copies), cupsOptions});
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

    QString token;
    UnitPtr<UploadBloc> uploads;
    UnitPtr<JoblistBloc> jobs;
    QTemporaryDir spool;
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
          test::simplePdf(3));
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            clock.advance(SpoolWatcher::kSettleTime);
            return !ended.isEmpty();
        },
        kWaitMs))
        << "the watcher never uploaded the spooled document";
    EXPECT_TRUE(ended.first().at(1).toBool()) << "the service refused it";
    EXPECT_TRUE(QDir(spool.filePath(userName())).isEmpty(QDir::Files | QDir::Hidden))
        << "the PDF and its options are gone";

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
