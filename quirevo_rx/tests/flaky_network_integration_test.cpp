// The units against the stand-in print service behind a proxy that loses answers: what creates or
// charges happens once, and the unit learns from the service how it ended.

#include <QNetworkAccessManager>

#include <gtest/gtest.h>

#include "auth/auth_bloc.h"
#include "backend_environment.h"
#include "common/clock.h"
#include "eventually.h"
#include "fault_proxy.h"
#include "fresh_account.h"
#include "joblist/joblist_bloc.h"
#include "simple_pdf.h"
#include "stand_in_session.h"
#include "upload/upload_bloc.h"

namespace quirevo {
namespace {

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

constexpr auto kWait = 20s;

class FlakyNetworkTest : public test::StandInSession {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(StandInSession::SetUp());
        proxy = std::make_unique<test::FaultProxy>(QStringView(service().host).split(u':').last().toInt());
        BackendEnvironment::Options options = optionsVia(proxy->host());
        // Qt gives up on an exchange in which nothing moved for this long.
        options.transferTimeout = 1s;
        viaProxy = std::make_unique<BackendEnvironment>(client, options);
        // The account is made straight at the service: on a loaded machine its password hashing
        // may keep the line quiet for longer than the short time-out allows.
        auth = makeUnit<AuthBloc>(environment(), Clock::system());
        ASSERT_TRUE(test::registerAndLogIn(service(), *auth, test::uniqueUserName(u"wackel"_s), u"Geheim123"_s, kWait));
        token = *auth->state()->token;
        jobs = makeUnit<JoblistBloc>(*viaProxy);
        jobs->onStart(token);
        ASSERT_TRUE(test::settled(*jobs, kWait));
    }

    // The jobs of the account named `name`, as the service lists them.
    qsizetype jobsNamed(const QString& name) {
        jobs->onRefresh();
        EXPECT_TRUE(test::settled(*jobs, kWait));
        const auto& list = jobs->state()->value;
        return list ? std::count_if(list->begin(), list->end(),
                                    [&](const Job& j) { return j.info && j.info->filename == name; })
                    : -1;
    }

    QNetworkAccessManager client;
    std::unique_ptr<test::FaultProxy> proxy;
    std::unique_ptr<BackendEnvironment> viaProxy;
    UnitPtr<AuthBloc> auth;
    UnitPtr<JoblistBloc> jobs;
    QString token;
};

TEST_F(FlakyNetworkTest, AnUploadWhoseAnswerIsLostBecomesOneJobAndEndsAccepted) {
    auto uploads = makeUnit<UploadBloc>(*viaProxy);
    uploads->onStart(token);
    ASSERT_TRUE(test::settled(*uploads, kWait));
    const QByteArray document = test::simplePdf(120);
    ASSERT_GT(document.size(), 16 * 1024);
    // Only the upload's own connection carries this much.
    proxy->loseNextAnswer(test::FaultProxy::Ending::Reset, 16 * 1024);
    uploads->onUpload(document, u"verloren.pdf"_s);
    ASSERT_TRUE(test::eventually([&] { return uploads->state()->uploadId.has_value(); }, kWait));
    EXPECT_TRUE(proxy->answerLost());
    EXPECT_TRUE(uploads->state()->isResult) << "the service has it: " << uploads->state()->toString().toStdString();
    ASSERT_TRUE(test::eventually([&] { return jobsNamed(u"verloren.pdf"_s) >= 1; }, kWait));
    EXPECT_EQ(jobsNamed(u"verloren.pdf"_s), 1) << "one job, not two";
}

TEST_F(FlakyNetworkTest, AnUploadCutOffByAServiceThatDiesEndsFailedAndNamed) {
    auto uploads = makeUnit<UploadBloc>(*viaProxy);
    uploads->onStart(token);
    ASSERT_TRUE(test::settled(*uploads, kWait));
    proxy->setFault(test::FaultProxy::Fault::CutAfterBytes, proxy->bytesToService() + 8 * 1024);
    uploads->onUpload(test::simplePdf(60), u"abgebrochen.pdf"_s);
    ASSERT_TRUE(test::eventually([&] { return uploads->state()->uploadId.has_value(); }, kWait));
    proxy->setFault(test::FaultProxy::Fault::None);
    EXPECT_TRUE(uploads->state()->isException);
    EXPECT_TRUE(uploads->state()->error && uploads->state()->error->isNoAnswer());
    EXPECT_EQ(jobsNamed(u"abgebrochen.pdf"_s), 0);
}

// Connections accepted and never answered, then the network is back: the list comes again
// without a restart, on connections of its own instead of the ones that hang.
TEST_F(FlakyNetworkTest, AfterConnectionsThatNeverAnsweredTheListComesAgain) {
    proxy->dropAll();
    proxy->setFault(test::FaultProxy::Fault::Stall);
    for (int i = 0; i < 3; ++i) {
        jobs->onRefresh();
        ASSERT_TRUE(test::settled(*jobs, kWait));
    }
    EXPECT_TRUE(jobs->state()->isException);
    EXPECT_TRUE(jobs->state()->error && jobs->state()->error->isNoAnswer());
    proxy->setFault(test::FaultProxy::Fault::None);
    jobs->onRefresh();
    ASSERT_TRUE(test::settled(*jobs, 5s)) << "still waiting on a connection that hangs";
    EXPECT_TRUE(jobs->state()->isResult) << jobs->state()->toString().toStdString();
}

// A slow line, and the polls of a waiting upload asked for every second: the user's edit goes
// before them, and the polls asked for meanwhile are one fetch.
TEST_F(FlakyNetworkTest, OnASlowLineAnEditGoesBeforeThePolls) {
    auto uploads = makeUnit<UploadBloc>(*viaProxy);
    uploads->onStart(token);
    uploads->onUpload(test::simplePdf(1), u"langsam.pdf"_s);
    ASSERT_TRUE(test::eventually([&] { return jobsNamed(u"langsam.pdf"_s) == 1; }, kWait));
    const Job job = jobs->state()->value->first();
    proxy->setLatency(150ms);
    int answeredAfter = -1;
    int fetched = 0;
    QObject context;
    jobs->listen(&context, [&](const JoblistState::Ptr& state) { fetched += state->isResult ? 1 : 0; });
    QObject::connect(jobs.get(), &JoblistBloc::optionsAnswered, &context,
                     [&](qint64, const JobOptions&, bool saved) { answeredAfter = saved ? fetched : -2; });
    jobs->onRefresh();
    ASSERT_TRUE(test::eventually([&] { return jobs->state()->isBusy; }));
    for (int i = 0; i < 5; ++i) {
        jobs->onRefresh();
    }
    JobOptions options = job.options.value_or(JobOptions::fresh());
    options.copies = options.copies.value_or(1) + 1;
    jobs->onUpdateOptionsById(job.id, options);
    ASSERT_TRUE(test::settled(*jobs, kWait));
    EXPECT_EQ(answeredAfter, 1) << "the edit was answered right after the fetch on its way, before the waiting polls";
    EXPECT_EQ(fetched, 3) << "the fetch on its way, the edit's list, and one fetch for the five polls";
}

} // namespace
} // namespace quirevo
