// The print-job units against the stand-in print service, started by the ctest fixture
// "quirevo_backend", which leaves its port and CA in the build folder.

#include <QRandomGenerator>
#include <QTest>

#include <gtest/gtest.h>

#include "common/clock.h"
#include "eventually.h"
#include "joblist/joblist_bloc.h"
#include "journal/journal_bloc.h"
#include "pdf_download/pdf_bloc.h"
#include "preview/preview_bloc.h"
#include "print_queue/print_queue_bloc.h"
#include "simple_pdf.h"
#include "stand_in_session.h"
#include "upload/upload_bloc.h"

namespace quirevo {
namespace {

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

constexpr int kWaitMs = 20000;
constexpr std::chrono::milliseconds kWait{kWaitMs};

// Adds a random number below 1,000,000,000, giving for example "upload-48213977.pdf". The tests
// share one account and find their jobs by file name, so two uploads must not carry the same name.
QString uniqueName(const QString& stem) {
    return stem + u'-' + QString::number(QRandomGenerator::global()->generate64() % 1000000000) + u".pdf"_s;
}

// Runs `action` and waits for the unit's next state that is not busy.
template <typename Unit>
auto settle(Unit& unit, const std::function<void()>& action) {
    // Taken before the action runs, so that an old result is not mistaken for the answer. An
    // action that leaves the state unchanged therefore uses up the whole time limit and is
    // reported as a failure.
    const auto before = unit.state();
    action();
    // qWaitFor() keeps the event loop running, which the network replies depend on. Busy states in
    // between are passed over.
    const bool arrived = QTest::qWaitFor([&] { return unit.state() != before && !unit.state()->isBusy; }, kWaitMs);
    // This does not end the test, and after a timeout the returned state may be the old one or a
    // busy one. Callers check for a result or an exception themselves.
    EXPECT_TRUE(arrived) << "no state in time";
    return unit.state();
}

// Every test works on an account of its own, with credit for a few prints.
class JobIntegrationTest : public test::StandInSession {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(StandInSession::SetUp());
        token = freshAccount(u"auftrag"_s).token;
        ASSERT_FALSE(token.isEmpty());
        auto journal = makeUnit<JournalBloc>(environment());
        settle(*journal, [&] { journal->onStart(token); });
        const QString code = service().mintTopUpCode(500);
        ASSERT_FALSE(code.isEmpty());
        const auto booked = settle(*journal, [&] { journal->onAddTransaction(u'"' + code + u'"'); });
        ASSERT_TRUE(booked->isResult && booked->value->credit == 500) << booked->toString().toStdString();
        jobs = makeUnit<JoblistBloc>(environment());
        settle(*jobs, [&] { jobs->onStart(token); });
        ASSERT_TRUE(jobs->state()->isResult) << jobs->state()->toString().toStdString();
    }

    // Uploads `pdf` and follows the upload queue and the job list until the job shows up.
    std::optional<Job> uploadAndWait(const QByteArray& pdf, const QString& name, UploadOptions options = {}) {
        auto uploads = makeUnit<UploadBloc>(environment());
        settle(*uploads, [&] { uploads->onStart(token); });
        uploads->onUpload(pdf, name, options);
        const bool accepted = QTest::qWaitFor(
            [&] {
                const auto& s = uploads->state();
                return s->isException || (s->isResult && !s->value->isEmpty() && !s->value->last().isUploading);
            },
            kWaitMs);
        EXPECT_TRUE(accepted && uploads->state()->isResult) << uploads->state()->toString().toStdString();
        if (!uploads->state()->isResult) {
            return std::nullopt;
        }
        EXPECT_TRUE(uploads->state()->value->last().uid.has_value());

        std::optional<Job> job;
        test::eventually(
            [&] {
                job = findJob([&](const Job& j) { return j.info && j.info->filename == name; });
                if (!job) {
                    settle(*uploads, [&] { uploads->onRefresh(); }); // the queue poll the screens run as well
                }
                return job.has_value();
            },
            kWait);
        return job;
    }

    // Fetches the list and returns the first job that `match` accepts.
    std::optional<Job> findJob(const std::function<bool(const Job&)>& match) {
        // Refreshes first, so the answer reflects the backend and not what the unit held before.
        // Tests that want the local list use getIndexById() before calling this.
        const auto state = settle(*jobs, [&] { jobs->onRefresh(); });
        EXPECT_TRUE(state->isResult) << state->toString().toStdString();
        // A failed fetch returns the same nullopt as a search without a match; the expectation
        // above is what tells the two apart.
        if (state->isResult) {
            for (const Job& job : *state->value) {
                if (match(job)) {
                    return job;
                }
            }
        }
        return std::nullopt;
    }

    std::optional<Job> findJob(qint64 id) {
        return findJob([id](const Job& job) { return job.id == id; });
    }

    QString token;
    // Declared last and so destroyed first, while the environment it was built on still exists.
    // The environment in turn goes before `client`.
    UnitPtr<JoblistBloc> jobs;
};

// Follows one document from upload to deletion. The expected price of 60 comes to 10 for each of
// the 3 x 2 = 6 printed pages.
TEST_F(JobIntegrationTest, UploadedDocumentBecomesAJobWithItsPagesAndOptions) {
    const QString name = uniqueName(u"upload"_s);
    const auto job = uploadAndWait(test::simplePdf(3), name, {.a3 = false, .color = false, .copies = 2, .duplex = 1});
    ASSERT_TRUE(job) << "the upload never became a job";
    ASSERT_TRUE(job->info && job->options);
    EXPECT_EQ(job->info->pagecount, 3);
    EXPECT_EQ(job->info->colored, 0);
    EXPECT_EQ(job->options->copies, 2);
    EXPECT_EQ(job->options->duplex, 1);
    EXPECT_GT(job->timestamp, 1600000000);
    // 3 black-and-white pages, 2 copies, after the price change.
    EXPECT_EQ(job->priceEstimation(QDateTime::currentDateTime()), 60);

    // Deletion is checked twice: the unit must report a result, and a newly fetched list must no
    // longer contain the id.
    settle(*jobs, [&] { jobs->onDeleteById(job->id); });
    EXPECT_TRUE(jobs->state()->isResult) << jobs->state()->toString().toStdString();
    EXPECT_FALSE(findJob(job->id)) << "deleted on the backend as well";
}

TEST_F(JobIntegrationTest, ChangedOptionsAreKeptByTheBackend) {
    const auto job = uploadAndWait(test::simplePdf(2), uniqueName(u"options"_s));
    ASSERT_TRUE(job && job->options);
    // Starting from the fetched options sends the fields this test does not touch back as they
    // came.
    JobOptions options = *job->options;
    options.copies = 3;
    options.color = true;
    options.range = u"1"_s;
    options.nup = 2;
    options.keep = true;
    // The umlaut checks that text outside ASCII survives the way to the backend and back.
    options.displayname = u"Geänderter Name"_s;
    const auto state = settle(*jobs, [&] { jobs->onUpdateOptionsById(job->id, options); });
    ASSERT_TRUE(state->isResult) << state->toString().toStdString();

    // Fetched anew, so the comparisons below see what the backend stored and not the values just
    // handed to the unit.
    const auto fetched = findJob(job->id);
    ASSERT_TRUE(fetched && fetched->options);
    EXPECT_EQ(fetched->options->copies, 3);
    EXPECT_EQ(fetched->options->color, true);
    EXPECT_EQ(fetched->options->range, u"1"_s);
    EXPECT_EQ(fetched->options->nup, 2);
    EXPECT_EQ(fetched->options->keep, true);
    EXPECT_EQ(fetched->options->displayname, u"Geänderter Name"_s);
    settle(*jobs, [&] { jobs->onDeleteById(job->id); });
}

TEST_F(JobIntegrationTest, CopyAddsAJobAndPrintingRemovesOnlyJobsNotKept) {
    const auto original = uploadAndWait(test::simplePdf(1), uniqueName(u"print"_s));
    ASSERT_TRUE(original && original->options && original->info);
    const auto before = settle(*jobs, [&] { jobs->onRefresh(); });
    ASSERT_TRUE(before->isResult);
    QList<qint64> idsBefore;
    for (const Job& job : *before->value) {
        idsBefore.append(job.id);
    }

    jobs->onCopyById(original->id, false);
    // The copy is the new job with the original's name.
    const auto isCopy = [&](const Job& job) {
        return !idsBefore.contains(job.id) && job.info && job.info->filename == original->info->filename;
    };
    std::optional<Job> copy;
    ASSERT_TRUE(test::eventually(
        [&] {
            copy = findJob(isCopy);
            return copy.has_value();
        },
        kWait))
        << "the copy never showed up";

    // Kept: printed and still listed.
    JobOptions kept = *original->options;
    kept.keep = true;
    ASSERT_TRUE(settle(*jobs, [&] { jobs->onUpdateOptionsById(original->id, kept); })->isResult);
    auto state = settle(*jobs, [&] { jobs->onPrintById(kPrintPrinter, original->id); });
    ASSERT_TRUE(state->isResult) << state->toString().toStdString();
    EXPECT_GE(jobs->getIndexById(original->id), 0);
    EXPECT_TRUE(findJob(original->id));

    // Not kept: gone from the list at once and from the backend.
    ASSERT_TRUE(copy->options);
    if (copy->options->keep.value_or(false)) {
        JobOptions notKept = *copy->options;
        notKept.keep = false;
        ASSERT_TRUE(settle(*jobs, [&] { jobs->onUpdateOptionsById(copy->id, notKept); })->isResult);
    }
    state = settle(*jobs, [&] { jobs->onPrintById(kPrintPrinter, copy->id); });
    ASSERT_TRUE(state->isResult) << state->toString().toStdString();
    EXPECT_EQ(jobs->getIndexById(copy->id), -1);
    EXPECT_FALSE(findJob(copy->id));

    // An unknown job is refused with 404.
    state = settle(*jobs, [&] { jobs->onPrintById(kPrintPrinter, 999999999); });
    ASSERT_TRUE(state->isException);
    EXPECT_EQ(state->error->statusCode(), 404);
    settle(*jobs, [&] { jobs->onDeleteById(original->id); });
}

TEST_F(JobIntegrationTest, DownloadedPdfHasTheUploadedBytesAndPreviewsArrive) {
    const QByteArray pdf = test::simplePdf(5);
    const auto job = uploadAndWait(pdf, uniqueName(u"download"_s));
    ASSERT_TRUE(job);

    auto pdfs = makeUnit<PdfBloc>(environment());
    pdfs->onStart(token);
    auto pdfState = settle(*pdfs, [&] { pdfs->onGetPdf(job->id); });
    ASSERT_TRUE(pdfState->isResult) << pdfState->toString().toStdString();
    EXPECT_EQ(pdfState->value->last().id, job->id);
    EXPECT_EQ(pdfState->value->last().file, pdf);
    pdfState = settle(*pdfs, [&] { pdfs->onGetPdf(999999999); });
    ASSERT_TRUE(pdfState->isException);
    EXPECT_EQ(pdfState->error->statusCode(), 404);

    auto previews = makeUnit<PreviewBloc>(environment(), Clock::system());
    previews->onStart(token);
    const auto previewState = settle(*previews, [&] { previews->onGetPreview(*job); });
    ASSERT_TRUE(previewState->isResult) << previewState->toString().toStdString();
    ASSERT_EQ(previewState->value->size(), 1);
    const PreviewSet& set = previewState->value->first();
    EXPECT_EQ(set.jobId, job->id);
    ASSERT_EQ(set.previews.size(), 4) << "five pages, at most four previews";
    for (const QByteArray& image : set.previews) {
        EXPECT_TRUE(image.startsWith("\xff\xd8")) << "a JPEG image";
    }
    settle(*jobs, [&] { jobs->onDeleteById(job->id); });
}

TEST_F(JobIntegrationTest, LockedPrinterIsRefusedToASecondUserUntilReleased) {
    const QString secondToken = freshAccount(u"it"_s, u"Zweit-Passw0rt"_s).token;
    ASSERT_FALSE(secondToken.isEmpty());

    auto first = makeUnit<PrintQueueBloc>(environment());
    auto second = makeUnit<PrintQueueBloc>(environment());
    first->onStart(token);
    second->onStart(secondToken);
    settle(*first, [&] { first->onSetDeviceId(kLockPrinter); });
    settle(*second, [&] { second->onSetDeviceId(kLockPrinter); });

    auto state = settle(*first, [&] { first->onLockDevice(); });
    ASSERT_TRUE(state->isLocked) << state->toString().toStdString();
    state = settle(*first, [&] { first->onLockDevice(); });
    EXPECT_TRUE(state->isLocked) << "renewing a reservation";

    state = settle(*second, [&] { second->onLockDevice(); });
    ASSERT_TRUE(state->isException) << state->toString().toStdString();
    EXPECT_EQ(state->error->statusCode(), 423);

    state = settle(*first, [&] { first->onDelete(); });
    ASSERT_TRUE(state->isResult) << state->toString().toStdString();
    EXPECT_FALSE(state->value->incoming.has_value());

    state = settle(*second, [&] { second->onLockDevice(); });
    EXPECT_TRUE(state->isLocked) << state->toString().toStdString();
    state = settle(*second, [&] { second->onDelete(); });
    EXPECT_TRUE(state->isResult) << state->toString().toStdString();

    auto unknown = makeUnit<PrintQueueBloc>(environment());
    unknown->onStart(token);
    settle(*unknown, [&] { unknown->onSetDeviceId(u"99999"_s); });
    state = settle(*unknown, [&] { unknown->onLockDevice(); });
    ASSERT_TRUE(state->isException);
    EXPECT_EQ(state->error->statusCode(), 404);
}

} // namespace
} // namespace quirevo
