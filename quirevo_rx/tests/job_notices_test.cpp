#include <QSignalSpy>

#include <gtest/gtest.h>

#include "case_name.h"
#include "drain_events.h"
#include "eventually.h"
#include "job_notices.h"
#include "joblist/joblist_bloc.h"
#include "platform/notifier.h"
#include "run_task.h"
#include "session_screen_fixture.h"
#include "snack_bar_log.h"
#include "upload/upload_bloc.h"
#include "user/user_bloc.h"

namespace quirevo {
namespace {

using namespace Qt::StringLiterals;

class RecordingNotifier final : public Notifier {
public:
    // Goes through the other method with an empty function, so shown and actions grow together and
    // share their indices. Such an empty action must not be called.
    void notify(const QString& title, const QString& body) override { notifyWithAction(title, body, {}); }
    void notifyWithAction(const QString& title, const QString& body, std::function<void()> activated) override {
        shown.append(title + u": "_s + body);
        actions.push_back(std::move(activated));
    }
    QStringList shown;
    std::vector<std::function<void()>> actions;
};

// Builds one job as the backend would send it. The filename goes in without JSON escaping, so it
// must not contain quotes or backslashes.
QByteArray job(qint64 id, const char* filename, int pages) {
    return QByteArray(R"({"id":)") + QByteArray::number(id) + R"(,"timestamp":1700000000,"info":{"filename":")" +
           filename + R"(","pagecount":)" + QByteArray::number(pages) + R"(,"colored":0},"options":{"copies":1}})";
}

class JobNoticesTest : public test::SessionScreenTest {
protected:
    JobNoticesTest() {
        auto fake = std::make_unique<RecordingNotifier>();
        // The registry takes over the notifier in the next line; the fixture keeps a plain pointer
        // to read the records and does not own it.
        notifier = fake.get();
        plugins.add(u"NotificationsPlugin"_s, std::move(fake));
        settings.spoolDir = QString();
        setJobs({job(1, "bericht.pdf", 4)});
        // The handler reads jobs at each request, as the one for the user reads credit. A test can
        // therefore change the answer in the middle of a session without registering a new
        // handler.
        backend.on(u"GET"_s, u"/jobs"_s, [this](const ApiRequest&) { return ApiResponse(200, jobs); });
        backend.on(u"GET"_s, u"/jobs/queue"_s, 200, "[]");
        backend.on(u"POST"_s, u"/jobs/queue"_s, 202, "\"uid-1\"");
        backend.on(u"POST"_s, u"/printers/44332/queue"_s, 202);
        backend.on(u"GET"_s, u"/user"_s, [this](const ApiRequest&) {
            return ApiResponse(200, R"({"name":"demo","email":"","id":1,"card":1,"pin":1,"credit":)" +
                                        QByteArray::number(credit) + R"(,"tokens":1,"token_id":1})");
        });
    }
    ~JobNoticesTest() override {
        // Notices still looking up their settings read the store, which goes with this fixture.
        if (session) {
            EXPECT_TRUE(test::eventually([&] { return session->notices().isIdle(); }));
        }
        closeSession();
    }

    void setJobs(const QList<QByteArray>& list) { jobs = '[' + list.join(',') + ']'; }
    void refreshJobs() {
        units().joblist.onRefresh();
        ASSERT_TRUE(test::settled(units().joblist));
        // Settling covers the bloc's own work; draining then delivers the events it has posted, so
        // JobNotices has seen the new list before a test asks for its notices.
        test::drainEvents();
    }
    void refreshCredit(qint64 cents) {
        credit = cents;
        units().user.onRefresh();
        ASSERT_TRUE(test::settled(units().user));
        test::drainEvents();
    }
    void upload(const QString& name) {
        units().upload.onUpload("%PDF-1.4", name, {});
        ASSERT_TRUE(test::settled(units().upload));
    }
    // Waits for idle, not for the count, so it can also prove that no notice came. The change
    // under test must have reached JobNotices before the call.
    bool noticesAre(qsizetype count) {
        return test::eventually([&] { return session->notices().isIdle(); }) && notifier->shown.size() == count;
    }

    RecordingNotifier* notifier = nullptr;
    QByteArray jobs;
    qint64 credit = 1250;
};

TEST_F(JobNoticesTest, AnUploadThatBecameAJobIsToldOnceAndOpensTheJob) {
    startSession();
    refreshJobs(); // the jobs of the login are no news
    upload(u"brief.pdf"_s);
    // Job 2 carries the name of the upload and job 3 does not. Both are new in the list, yet one
    // notice is expected.
    setJobs({job(1, "bericht.pdf", 4), job(2, "brief.pdf", 2), job(3, "fremd.pdf", 1)});
    refreshJobs();
    ASSERT_TRUE(noticesAre(1));
    EXPECT_EQ(notifier->shown[0], u"Neuer Druckjob: brief.pdf: 2 Seiten, 0.20 €"_s);
    refreshJobs();
    EXPECT_TRUE(noticesAre(1)) << "once per job; another device's job is not this program's news";

    // The spy has to be in place before the action runs, since it records only signals sent after
    // its creation. The signal must carry 2, the id of the job told about in shown[0].
    QSignalSpy opened(&session->notices(), &JobNotices::openJobRequested);
    notifier->actions[0]();
    ASSERT_EQ(opened.size(), 1);
    EXPECT_EQ(opened[0][0].toLongLong(), 2);
}

TEST_F(JobNoticesTest, ABookedPrintIsToldWithPrinterAmountAndCreditAfterIt) {
    startSession();
    refreshJobs();
    units().joblist.onPrintById(u"44332"_s, 1);
    ASSERT_TRUE(test::settled(units().joblist));
    ASSERT_TRUE(noticesAre(1));
    // Job 1 has 4 pages in one copy, priced at 0.40 €. The credit is 1250 cents, so 12.50 € less
    // 0.40 € leaves 12.10 €.
    EXPECT_EQ(notifier->shown[0],
              u"Druck gebucht: bericht.pdf an Drucker 44332: 0.40 €\nGuthaben danach vmtl.: 12.10 €"_s);
    QSignalSpy creditOpened(&session->notices(), &JobNotices::openCreditRequested);
    notifier->actions[0]();
    EXPECT_EQ(creditOpened.size(), 1);
}

// The window confirms a print while it shows; hidden, it leaves that to the notice.
TEST_F(JobNoticesTest, APrintIsConfirmedInTheWindowOnlyWhileItShows) {
    test::SnackBarLog messages(window);
    startSession();
    refreshJobs();
    units().joblist.onPrintById(u"44332"_s, 1);
    ASSERT_TRUE(test::settled(units().joblist));
    ASSERT_TRUE(test::eventually([&] { return !messages.texts().isEmpty(); }));
    EXPECT_EQ(messages.texts(), QStringList{u"„bericht.pdf“ wird an Drucker 44332 gedruckt: 0.40€"_s});

    window.hide();
    units().joblist.onPrintById(u"44332"_s, 1);
    ASSERT_TRUE(test::settled(units().joblist));
    ASSERT_TRUE(noticesAre(2));
    test::drainEvents();
    EXPECT_EQ(messages.texts().size(), 1);
}

TEST_F(JobNoticesTest, SwitchedOffNoticesStayAway) {
    // Both settings are stored before the session starts, so they are in place for its first
    // notice.
    test::runTask(store.insertSetting(u"notice_jobs"_s, u"false"_s));
    test::runTask(store.insertSetting(u"notice_prints"_s, u"false"_s));
    startSession();
    refreshJobs();
    upload(u"brief.pdf"_s);
    setJobs({job(1, "bericht.pdf", 4), job(2, "brief.pdf", 2)});
    refreshJobs();
    units().joblist.onPrintById(u"44332"_s, 1);
    ASSERT_TRUE(test::settled(units().joblist));
    EXPECT_TRUE(noticesAre(0));
}

// The notices end with the session while a notice's setting is still being read: when the
// store answers, nothing is shown and nothing touches what is gone.
TEST_F(JobNoticesTest, ANoticeStillLookingUpItsSettingWhenTheSessionEndsIsNotShown) {
    test::runTask(store.insertSetting(u"notice_credit_below"_s, u"1000"_s));
    startSession(TargetPlatform::Linux, false);
    refreshCredit(1250);
    store.holdOpening();
    refreshCredit(900);
    ASSERT_FALSE(session->notices().isIdle()) << "the amount is being read";
    const int reads = store.settingReads();
    closeSession();
    store.openNow();
    EXPECT_TRUE(test::eventually([&] { return store.settingReads() == reads + 1; })) << "the read went on";
    test::drainEvents();
    EXPECT_EQ(notifier->shown, QStringList{});
}

struct CreditCase {
    const char* name;
    QString below; // the amount set, in cents; empty: off
    QList<qint64> credits;
    QStringList expected;
};

// Takes the session fixture and adds the parameter through WithParamInterface, because
// TestWithParam would bring in a second Test base.
class CreditNotices : public JobNoticesTest, public testing::WithParamInterface<CreditCase> {};

TEST_P(CreditNotices, ComeWhenTheCreditFallsBelowTheAmount) {
    test::runTask(store.insertSetting(u"notice_credit_below"_s, GetParam().below));
    startSession(TargetPlatform::Linux, false);
    // The first amount is the starting point and gives no notice in these cases. After that it is
    // the crossing that counts: with 1000 set, 1250 to 900 is told, 900 to 800 is not, and 500 to
    // 400 is not because it was below from the start.
    for (const qint64 cents : GetParam().credits) {
        refreshCredit(cents);
    }
    EXPECT_TRUE(noticesAre(GetParam().expected.size()));
    EXPECT_EQ(notifier->shown, GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, CreditNotices,
    testing::Values(
        CreditCase{"Off", QString(), {1250, 900}, {}},
        CreditCase{"FallsBelowOnce", u"1000"_s, {1250, 900, 800}, {u"Guthaben niedrig: Noch 9.00 € Guthaben"_s}},
        CreditCase{"AtTheAmountIsNotBelow", u"1000"_s, {1250, 1000}, {}},
        CreditCase{"BelowAtTheLoginIsNoFall", u"1000"_s, {500, 400}, {}},
        CreditCase{"ToppedUpAndFallingAgain",
                   u"1000"_s,
                   {1250, 900, 1200, 950},
                   {u"Guthaben niedrig: Noch 9.00 € Guthaben"_s, u"Guthaben niedrig: Noch 9.50 € Guthaben"_s}}),
    test::CaseName());

} // namespace
} // namespace quirevo
