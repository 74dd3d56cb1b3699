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
#include "stand_in_service.h"
#include "upload/upload_bloc.h"

namespace quirevo {
namespace {

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

constexpr auto kWait = 20s;

class FlakyNetworkTest : public ::testing::Test {
protected:
    void SetUp() override {
        const auto service = test::StandInService::locate();
        if (!service) {
            FAIL() << "the stand-in service is not running";
        }
        proxy = std::make_unique<test::FaultProxy>(QStringView(service->host).split(u':').last().toInt());
        environment =
            std::make_unique<BackendEnvironment>(client, BackendEnvironment::Options{proxy->host(), service->caFile});
        auth = makeUnit<AuthBloc>(*environment, Clock::system());
        ASSERT_TRUE(test::registerAndLogIn(*auth, test::uniqueUserName(u"wackel"_s), u"Geheim123"_s, kWait));
        token = *auth->state()->token;
        jobs = makeUnit<JoblistBloc>(*environment);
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
    std::unique_ptr<BackendEnvironment> environment;
    UnitPtr<AuthBloc> auth;
    UnitPtr<JoblistBloc> jobs;
    QString token;
};

TEST_F(FlakyNetworkTest, AnUploadWhoseAnswerIsLostBecomesOneJobAndEndsAccepted) {
    auto uploads = makeUnit<UploadBloc>(*environment);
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
    auto uploads = makeUnit<UploadBloc>(*environment);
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

} // namespace
} // namespace quirevo
