#include <gtest/gtest.h>

#include "case_name.h"
#include "common/error_reporting.h"
#include "eventually.h"
#include "fake_backend.h"
#include "joblist/joblist_bloc.h"
#include "log_capture.h"
#include "state_recorder.h"

namespace quirevo {
namespace {

using test::PrintTo;

using namespace Qt::StringLiterals;
using test::FakeBackend;

// Job 1 is kept after printing, job 2 is not, job 3 came with damaged options.
const QByteArray kThreeJobs = R"([{"id":1,"timestamp":10,"info":{"pagecount":2},"options":{"keep":true,"copies":1}},)"
                              R"({"id":2,"timestamp":20,"info":{"pagecount":3},"options":{"keep":false,"copies":1}},)"
                              R"({"id":3,"timestamp":30,"info":{"pagecount":4},"options":{"keep":"yes"}}])";

// Gives a state as one short text for comparison: the list of three jobs becomes "result [1, 2,
// 3]", an empty one "result []". Error and value are read only behind their own flag, because a
// busy state, for example, carries neither.
QString label(const JoblistState::Ptr& s) {
    if (s->isBusy) {
        return u"busy"_s;
    }
    if (s->isException) {
        return u"exception "_s + s->error->toString();
    }
    if (s->isResult) {
        QStringList ids;
        for (const Job& job : *s->value) {
            ids.append(QString::number(job.id));
        }
        return u"result ["_s + ids.join(u", ") + u']';
    }
    return u"init"_s;
}

// What reaches the program's handler of uncaught errors while it lives: "source: error".
struct ReportedErrors {
    // The reporter keeps a pointer to this object, so it has to stay at its address while it is
    // installed. The third argument of the report is dropped.
    ReportedErrors() {
        setErrorReporter([this](const QString& source, const QString& error, const QString&) {
            list.append(source + u": "_s + error);
        });
    }
    // Without this reset the installed lambda would write into a destroyed list at the next
    // reported error.
    ~ReportedErrors() { setErrorReporter(nullptr); }
    QStringList list;
};

// Each test gets its own backend, unit and recorder, so neither queued answers nor published
// states carry over from one test to the next.
class JoblistBlocTest : public ::testing::Test {
protected:
    // Starts the unit with the three jobs and forgets the states of the start.
    void start() {
        // The answer has to be queued before the event that fetches it.
        backend.reply(200, kThreeJobs);
        bloc->onStart(u"dG9rZW4="_s);
        ::testing::internal::CaptureStdout(); // job 3's console line
        // A failed ASSERT leaves only start(), not the calling test; the test is still marked as
        // failed, but its body runs on.
        ASSERT_TRUE(recorder.waitFor(2));
        ::testing::internal::GetCapturedStdout();
        // Job 3 is in the list although its options are damaged: unreadable options do not cost
        // the job, unlike a damaged id, which fails the whole fetch.
        ASSERT_EQ(recorder.seen, QStringList({u"busy"_s, u"result [1, 2, 3]"_s}));
        // Empties the texts and the states alike, so that index 0 is the first state after the
        // start.
        recorder.clear();
    }

    // Asks the unit itself rather than a published state, so it works after an exception too, when
    // the last state has no list. An absent id yields -1 and is skipped. Id 4 is not among the
    // three jobs; it is probed to notice a list that came from a failed fetch.
    QList<qint64> ids() const {
        QList<qint64> result;
        for (const qint64 id : {1, 2, 3, 4}) {
            if (bloc->getIndexById(id) >= 0) {
                result.append(id);
            }
        }
        return result;
    }

    // The order of these members matters: the unit is built on the backend and the recorder on the
    // unit, and they are destroyed in the opposite order.
    FakeBackend backend;
    UnitPtr<JoblistBloc> bloc = makeUnit<JoblistBloc>(backend);
    test::StateRecorder<JoblistBloc> recorder{*bloc, label};
};

// The token is handed over once, with onStart; the later deletion passes none and must still send
// it as the X-Api-Key header.
TEST_F(JoblistBlocTest, StartFetchesWithTheTokenAndEveryLaterCallCarriesIt) {
    start();
    const ApiRequest& fetch = backend.sent().at(0).request;
    EXPECT_EQ(fetch.method(), u"GET"_s);
    EXPECT_EQ(fetch.url().toString(), u"https://backend.test/api/v1/jobs"_s);
    EXPECT_EQ(fetch.headers(), (HeaderList{{u"Accept"_s, u"application/json"_s}, {u"X-Api-Key"_s, u"dG9rZW4="_s}}));
    EXPECT_EQ(backend.sent().at(0).mode, ConnectionMode::Persistent);

    // 205 is the one status that a deletion takes as success.
    backend.reply(205);
    bloc->onDeleteAll();
    ASSERT_TRUE(recorder.waitFor(2));
    EXPECT_EQ(recorder.seen, QStringList({u"busy"_s, u"result []"_s}));
    EXPECT_EQ(backend.lastRequest().method(), u"DELETE"_s);
    EXPECT_EQ(backend.lastRequest().path(), u"/jobs"_s);
    EXPECT_EQ(backend.lastRequest().header(u"X-Api-Key"_s), u"dG9rZW4="_s);
}

// Calls onStart directly, because start() would queue the three jobs as the answer.
TEST_F(JoblistBlocTest, EmptyListIsAResultWithNoJobs) {
    backend.reply(200, "[]");
    bloc->onStart(u"dG9r"_s);
    ASSERT_TRUE(recorder.waitFor(2));
    EXPECT_EQ(recorder.seen, QStringList({u"busy"_s, u"result []"_s}));
    EXPECT_TRUE(recorder.states.back()->toString().startsWith(u"{jobs: 0, error: null"_s));
    // With an empty list every search fails, and the result is -1 rather than an error.
    EXPECT_EQ(bloc->getIndexById(1), -1);
}

// One event that alters the list, with the request it must cause and both of its outcomes. The
// three suites below run every row.
struct Change {
    const char* name;
    // Takes the unit as an argument because the table is built before any fixture, and so any
    // unit, exists.
    std::function<void(JoblistBloc&)> send;
    // The status that means success for this event: 205 for deletions, 202 for printing. The
    // refusal test also derives its refusing answer from it.
    int status;
    QString method;
    QString url;
    QString result;  // what a successful answer publishes
    QString refusal; // the exception when the backend refuses
};

// Adds the table row to the fixture, so that start(), backend and recorder can be used as in the
// plain tests.
class JoblistBlocChange : public JoblistBlocTest, public ::testing::WithParamInterface<Change> {};

// The result must come after the answer, so busy is followed by the changed list.
// PrintKeepsAKeptJob publishes a result as well, with the same three ids.
TEST_P(JoblistBlocChange, ChangesTheListOnlyWhenTheBackendAgrees) {
    const Change& c = GetParam();
    start();
    backend.reply(c.status);
    c.send(*bloc);
    ASSERT_TRUE(recorder.waitFor(2));
    EXPECT_EQ(recorder.seen, QStringList({u"busy"_s, c.result}));
    EXPECT_EQ(backend.lastRequest().method(), c.method);
    EXPECT_EQ(backend.lastRequest().url().toString(), c.url);
    EXPECT_EQ(backend.lastRequest().header(u"X-Api-Key"_s), u"dG9rZW4="_s);
    EXPECT_TRUE(backend.lastRequest().body().isEmpty());
}

// A list view compares list objects: a result that is published keeps its list, and a change
// comes as a new one, which getIndexById then looks into.
TEST_P(JoblistBlocChange, EarlierResultKeepsItsList) {
    const Change& c = GetParam();
    start();
    // Holding the pointer keeps the earlier state alive, so its list can be examined after the
    // change.
    const JoblistState::Ptr before = bloc->state();
    backend.reply(c.status);
    c.send(*bloc);
    ASSERT_TRUE(recorder.waitFor(2));
    EXPECT_EQ(label(before), u"result [1, 2, 3]"_s);
    const JoblistState::Ptr after = recorder.states.back();
    // Both sides are yes-or-no answers that must agree. For DeleteOne the lists differ and so do
    // the labels; for PrintKeepsAKeptJob the list is the same one and the label is unchanged.
    EXPECT_EQ(after->value != before->value, label(after) != label(before)) << "a new list exactly when it changed";
    // After DeleteOne the list is [1, 3], so id 3 must be found at index 1; a search in the old
    // list would give 2.
    for (int i = 0; i < after->value->size(); ++i) {
        EXPECT_EQ(bloc->getIndexById(after->value->at(i).id), i) << "getIndexById searches the current state's list";
    }
}

TEST_P(JoblistBlocChange, RefusalPublishesTheStatusAndKeepsTheList) {
    const Change& c = GetParam();
    start();
    // Deletions are refused with 200, which shows that another status of the success range is not
    // enough. Printing is refused with 404.
    backend.reply(c.status == 205 ? 200 : 404);
    c.send(*bloc);
    ASSERT_TRUE(recorder.waitFor(2));
    EXPECT_EQ(recorder.seen, QStringList({u"busy"_s, c.refusal}));
    // The exception state has no list of its own, yet lookups by id must go on working on the old
    // one.
    EXPECT_EQ(ids(), (QList<qint64>{1, 2, 3}));
}

// Printing removes a job unless its keep option is true: job 1 stays, job 2 goes, and job 3, whose
// options could not be read, goes too. The rows without an id name the job by its position in the
// list, and the URL must then contain the id found there.
INSTANTIATE_TEST_SUITE_P(
    Cases, JoblistBlocChange,
    ::testing::Values(Change{"DeleteOne", [](JoblistBloc& b) { b.onDeleteById(2); }, 205, u"DELETE"_s,
                             u"https://backend.test/api/v1/jobs/2"_s, u"result [1, 3]"_s,
                             u"exception received status code other than 205 (200)"_s},
                      Change{"DeleteByIndexWithoutId",
                             [](JoblistBloc& b) {
                                 // Index 0 is the first job, so the request goes to /jobs/1.
                                 b.onDelete(DeleteJob{std::nullopt, 0});
                             },
                             205, u"DELETE"_s, u"https://backend.test/api/v1/jobs/1"_s, u"result [2, 3]"_s,
                             u"exception received status code other than 205 (200)"_s},
                      Change{"DeleteAll", [](JoblistBloc& b) { b.onDeleteAll(); }, 205, u"DELETE"_s,
                             u"https://backend.test/api/v1/jobs"_s, u"result []"_s,
                             u"exception received status code other than 205 (200)"_s},
                      Change{"PrintRemovesAJobWithoutKeep", [](JoblistBloc& b) { b.onPrintById(u"44332"_s, 2); }, 202,
                             u"POST"_s, u"https://backend.test/api/v1/printers/44332/queue?id=2"_s, u"result [1, 3]"_s,
                             u"exception status code other than 202 received (404)"_s},
                      Change{"PrintKeepsAKeptJob", [](JoblistBloc& b) { b.onPrintById(u"44332"_s, 1); }, 202, u"POST"_s,
                             u"https://backend.test/api/v1/printers/44332/queue?id=1"_s, u"result [1, 2, 3]"_s,
                             u"exception status code other than 202 received (404)"_s},
                      Change{"PrintRemovesAJobWithoutOptions", [](JoblistBloc& b) { b.onPrintById(u"10001"_s, 3); },
                             202, u"POST"_s, u"https://backend.test/api/v1/printers/10001/queue?id=3"_s,
                             u"result [1, 2]"_s, u"exception status code other than 202 received (404)"_s},
                      Change{"PrintByIndexWithoutId",
                             [](JoblistBloc& b) {
                                 // Index 1 is job 2, which is not kept, so ids 1 and 3 remain.
                                 b.onPrint(PrintJob{u"44332"_s, std::nullopt, 1, std::nullopt});
                             },
                             202, u"POST"_s, u"https://backend.test/api/v1/printers/44332/queue?id=2"_s,
                             u"result [1, 3]"_s, u"exception status code other than 202 received (404)"_s}),
    test::CaseName());

// The print's answer was lost. Printing again could print and charge twice, so the unit reports
// success only when the list shows the print was booked, and otherwise says nothing came back.
struct LostPrintAnswer {
    const char* name;
    qint64 id;
    std::optional<QByteArray> listAfter; // absent: the service still does not answer
    QString ending;
};

class JoblistBlocLostPrintAnswer : public JoblistBlocTest, public ::testing::WithParamInterface<LostPrintAnswer> {};

TEST_P(JoblistBlocLostPrintAnswer, TheListTellsWhetherItWasPrinted) {
    const LostPrintAnswer& c = GetParam();
    start();
    backend.failWith(u"Connection reset"_s);
    c.listAfter ? backend.reply(200, *c.listAfter) : backend.failWith(u"Connection refused"_s);
    bloc->onPrintById(u"44332"_s, c.id);
    ASSERT_TRUE(recorder.waitFor(2));
    EXPECT_EQ(recorder.seen, QStringList({u"busy"_s, c.ending}));
    const auto& sent = backend.sent();
    EXPECT_EQ(std::count_if(sent.begin(), sent.end(), [](const auto& s) { return s.request.method() == u"POST"_s; }),
              1);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, JoblistBlocLostPrintAnswer,
    ::testing::Values(
        LostPrintAnswer{"GoneFromTheListSoPrinted", 2,
                        R"([{"id":1,"timestamp":10,"info":{"pagecount":2},"options":{"keep":true,"copies":1}}])",
                        u"result [1, 3]"_s},
        LostPrintAnswer{"StillListedSoNotPrinted", 2, kThreeJobs, u"exception no answer from the service (0)"_s},
        LostPrintAnswer{"KeptJobGivesNoSign", 1, kThreeJobs, u"exception no answer to the print (0)"_s},
        LostPrintAnswer{"ServiceStillDown", 2, std::nullopt, u"exception no answer to the print (0)"_s}),
    test::CaseName());

// A poll while an upload waits brings the same answer every second: the list it was read into
// stands, so no screen redraws it; after a change of the unit's own, the answer is read again.
TEST_F(JoblistBlocTest, AnUnchangedAnswerKeepsItsListUnlessTheUnitChangedIt) {
    start();
    const auto listed = bloc->state()->value;
    backend.reply(200, kThreeJobs);
    bloc->onRefresh();
    ASSERT_TRUE(recorder.waitFor(2));
    EXPECT_EQ(recorder.states.back()->value, listed) << "the same list, not a new one of the same jobs";

    backend.reply(205);
    bloc->onDeleteById(2);
    ASSERT_TRUE(recorder.waitFor(4));
    ASSERT_EQ(label(recorder.states.back()), u"result [1, 3]"_s);
    backend.reply(200, kThreeJobs); // the service has it back, or never deleted it
    bloc->onRefresh();
    ::testing::internal::CaptureStdout(); // job 3's console line
    ASSERT_TRUE(recorder.waitFor(6));
    ::testing::internal::GetCapturedStdout();
    EXPECT_EQ(label(recorder.states.back()), u"result [1, 2, 3]"_s);
}

// The options are replaced only in a new list, while the ids and their order stay the same.
TEST_F(JoblistBlocTest, UpdateOptionsSendsTheOptionsInTheBackendsKeyOrderAndReplacesThem) {
    start();
    const JoblistState::Ptr listed = bloc->state();
    // Set up after the start, so that it holds just the lines of the update.
    test::LogCapture capture;
    JobOptions options = JobOptions::fresh();
    options.copies = 3;
    options.keep = true;
    backend.reply(205);
    bloc->onUpdateOptionsById(2, options);
    ASSERT_TRUE(recorder.waitFor(2));
    EXPECT_EQ(recorder.seen, QStringList({u"busy"_s, u"result [1, 2, 3]"_s}));

    const ApiRequest& put = backend.lastRequest();
    EXPECT_EQ(put.method(), u"PUT"_s);
    EXPECT_EQ(put.path(), u"/jobs/2/options"_s);
    // Compares the headers as they go out, since a request with a body also needs its
    // Content-Type.
    EXPECT_EQ(put.headersForSending(), (HeaderList{{u"Accept"_s, u"application/json"_s},
                                                   {u"Content-Type"_s, u"application/json"_s},
                                                   {u"X-Api-Key"_s, u"dG9rZW4="_s}}));
    // The body is compared as text, so a different key order or an added space fails the test.
    EXPECT_EQ(put.body(), R"({"color":false,"duplex":0,"copies":3,"collate":false,"a3":false,"range":"","nup":1,)"
                          R"("nuppageorder":0,"keep":true,"bypass":false,"displayname":""})");
    // Index 1 is job 2, the one that was updated.
    const Job& changed = recorder.states.back()->value->at(1);
    EXPECT_EQ(changed.options, options);
    // Job 2 arrived with one copy and was sent with three. A change made in place would show 3
    // here as well.
    EXPECT_EQ(listed->value->at(1).options->copies, 1) << "the earlier result keeps the old options";
    EXPECT_TRUE(capture.contains(u"FINER JoblistBloc: _putJobOptions: {method: PUT, path: /jobs/2/options"_s));
    EXPECT_FALSE(capture.contains(u"_putJobOptions: 205"_s)) << "this call logs no answer line";
}

TEST_F(JoblistBlocTest, RefusedUpdateKeepsTheOldOptions) {
    start();
    const JoblistState::Ptr listed = bloc->state(); // shares the unit's list
    backend.reply(400);
    bloc->onUpdateOptionsById(1, JobOptions::fresh());
    ASSERT_TRUE(recorder.waitFor(2));
    EXPECT_EQ(recorder.seen.last(), u"exception status code other than 205 received (400)"_s);
    // Read through the state from before the update, because the last published state is an
    // exception without a list. Job 1 arrived with keep set to true.
    EXPECT_EQ(listed->value->at(0).options->keep, true);
}

// The backend accepted the call, but no job with that id is in the list: the list stays as it
// is, no result follows, and nothing is an error that a screen could show.
struct VanishedJob {
    const char* name;
    std::function<void(JoblistBloc&)> send;
    int status;
};

// Joins the fixture with a row that needs no expected texts, since the outcome is the same for
// each.
class JoblistBlocVanishedJob : public JoblistBlocTest, public ::testing::WithParamInterface<VanishedJob> {};

TEST_P(JoblistBlocVanishedJob, PublishesNothingAfterBusyAndKeepsTheList) {
    start();
    // Installed after the start, so that it sees only what the event under test reports.
    ReportedErrors reported;
    backend.reply(GetParam().status);
    GetParam().send(*bloc);
    // Waiting for a second state would be no use here, as none comes; the test waits until the
    // unit has finished instead.
    ASSERT_TRUE(test::settled(*bloc));
    EXPECT_EQ(recorder.seen, QStringList{u"busy"_s});
    EXPECT_EQ(ids(), (QList<qint64>{1, 2, 3}));
    EXPECT_TRUE(reported.list.isEmpty()) << reported.list.join(u'\n').toStdString();

    backend.reply(205);
    bloc->onDeleteById(1);
    // Three states in all: the busy that was left without a result, then busy and result of the
    // deletion. The first is cut off with mid(1).
    ASSERT_TRUE(recorder.waitFor(3));
    EXPECT_EQ(recorder.seen.mid(1), QStringList({u"busy"_s, u"result [2, 3]"_s})) << "the next event runs normally";
}

// Id 99 is not among the jobs 1 to 3, and each status is the one that counts as success for its
// event.
INSTANTIATE_TEST_SUITE_P(
    Cases, JoblistBlocVanishedJob,
    ::testing::Values(VanishedJob{"Print", [](JoblistBloc& b) { b.onPrintById(u"44332"_s, 99); }, 202},
                      VanishedJob{"UpdateOptions", [](JoblistBloc& b) { b.onUpdateOptionsById(99, {}); }, 205}),
    test::CaseName());

// Index 7 lies outside the list of three, so there is no id to build a request from. The event
// still ends in an exception, after busy.
TEST_F(JoblistBlocTest, EventWithNeitherIdNorAValidIndexSendsNothing) {
    start();
    bloc->onDelete(DeleteJob{std::nullopt, 7});
    ASSERT_TRUE(recorder.waitFor(2));
    // Status 0 means that no HTTP answer is behind the error.
    EXPECT_EQ(recorder.states.back()->error->statusCode(), 0);
    EXPECT_EQ(backend.sent().size(), 1) << "only the start's fetch";
}

// A fetch that fails without a refusing status: either a 200 whose body is unusable or a lost
// connection.
struct BrokenFetch {
    const char* name;
    QByteArray body;
    // When set, the connection fails with this text and body is not used.
    std::optional<QString> networkError;
};

class JoblistBlocBrokenFetch : public JoblistBlocTest, public ::testing::WithParamInterface<BrokenFetch> {};

// A fetch must be taken over as a whole or not at all, and a failed one must not block the next.
TEST_P(JoblistBlocBrokenFetch, KeepsTheOldListAndLeavesBusy) {
    const BrokenFetch& c = GetParam();
    start();
    if (c.networkError) {
        backend.failWith(*c.networkError);
    } else {
        backend.reply(200, c.body);
    }
    bloc->onRefresh();
    ::testing::internal::CaptureStdout();
    ASSERT_TRUE(recorder.waitFor(2));
    ::testing::internal::GetCapturedStdout();
    // Stops here if a state is missing, because the lines below index the second one.
    ASSERT_EQ(recorder.seen.size(), 2);
    EXPECT_EQ(recorder.seen[0], u"busy"_s);
    EXPECT_TRUE(recorder.states[1]->isException);
    // The broken bodies arrive with status 200, but the error is about their content, so it
    // carries 0, just like the lost connection.
    EXPECT_EQ(recorder.states[1]->error->statusCode(), 0);
    // In the DamagedIdInTheLastJob row the first job, id 4, is readable. A 4 in this list would
    // mean that part of the broken answer was taken over.
    EXPECT_EQ(ids(), (QList<qint64>{1, 2, 3}));

    backend.reply(200, "[]");
    bloc->onRefresh();
    // Two states of the failed refresh and two of this one.
    ASSERT_TRUE(recorder.waitFor(4));
    EXPECT_EQ(recorder.seen.last(), u"result []"_s);
}

// The first 100 bytes of kThreeJobs hold all of job 1, which ends at byte 83, and break off inside
// a key of job 2. That constant is defined earlier in the same file, so it is initialized before
// this table uses it.
INSTANTIATE_TEST_SUITE_P(
    Cases, JoblistBlocBrokenFetch,
    ::testing::Values(BrokenFetch{"NotJson", "<html>", std::nullopt},
                      BrokenFetch{"AnObjectInsteadOfAList", R"({"jobs":[]})", std::nullopt},
                      BrokenFetch{"DamagedIdInTheLastJob", R"([{"id":4,"timestamp":1},{"id":"5","timestamp":1}])",
                                  std::nullopt},
                      BrokenFetch{"CutOffMidBody", kThreeJobs.left(100), std::nullopt},
                      BrokenFetch{"ConnectionDropped", "", u"Remote host closed the connection"_s}),
    test::CaseName());

struct CopyAnswer {
    const char* name;
    int status;
    // When set, the request fails with this text and status is not used.
    std::optional<QString> networkError;
    QStringList reported; // what reaches the handler of uncaught errors
};

class JoblistBlocCopy : public JoblistBlocTest, public ::testing::WithParamInterface<CopyAnswer> {};

// Nobody waits for the copy: a failure can only go to the program's handler of uncaught errors.
TEST_P(JoblistBlocCopy, PublishesBusyOnlyWhateverTheAnswerAndReportsAFailure) {
    const CopyAnswer& c = GetParam();
    start();
    ReportedErrors reported;
    // Keeps the next request open until answer() or fail() is called on it.
    const auto held = backend.hold();
    bloc->onCopyById(2, true);
    ASSERT_TRUE(recorder.waitForAtLeast(1));
    // Busy can be published before the request arrives. Without this wait the refresh below might
    // become the held request.
    ASSERT_TRUE(QTest::qWaitFor([&] { return held->isWaiting(); }, 2000));
    EXPECT_EQ(backend.lastRequest().method(), u"POST"_s);
    EXPECT_EQ(backend.lastRequest().url().toString(), u"https://backend.test/api/v1/jobs/2?image=true"_s);

    // The unit takes the next event while the copy is still under way.
    backend.reply(200, "[]");
    bloc->onRefresh();
    // Busy from the copy, then busy and result from the refresh, while the copy is still
    // unanswered.
    ASSERT_TRUE(recorder.waitForAtLeast(3));
    if (c.networkError) {
        held->fail(*c.networkError);
    } else {
        held->answer(c.status);
    }
    // Only once everything has finished does the comparison below prove that the late answer added
    // no state.
    ASSERT_TRUE(test::settled(*bloc));
    EXPECT_EQ(recorder.seen, QStringList({u"busy"_s, u"busy"_s, u"result []"_s}));
    EXPECT_EQ(reported.list, c.reported);
}

// Both 202 and 200 count as success and report nothing. A failure is reported once, with the name
// of the unit as its source in front of the colon.
INSTANTIATE_TEST_SUITE_P(
    Cases, JoblistBlocCopy,
    ::testing::Values(
        CopyAnswer{"Accepted", 202, std::nullopt, {}}, CopyAnswer{"Done", 200, std::nullopt, {}},
        CopyAnswer{"Refused", 404, std::nullopt, {u"JoblistBloc: received status code other than 202 or 200 (404)"_s}},
        CopyAnswer{"ConnectionLost", 0, u"Connection refused"_s, {u"JoblistBloc: Connection refused"_s}}),
    test::CaseName());

TEST_F(JoblistBlocTest, CopyAsPlainDuplicateSaysImageFalse) {
    start();
    backend.reply(202);
    bloc->onCopyById(1, false);
    ASSERT_TRUE(recorder.waitFor(1));
    // The copy publishes nothing after busy that could tell when its request is out, so the test
    // watches the backend: the start's fetch plus the copy make two.
    ASSERT_TRUE(QTest::qWaitFor([&] { return backend.sent().size() == 2; }, 2000));
    EXPECT_EQ(backend.lastRequest().url().query(), u"image=false"_s);
}

// Both events are sent before the wait, so the log also shows that the second begins only after
// the first has published its result. The caching warning follows the result but not the
// exception, and the token appears as ***.
TEST_F(JoblistBlocTest, LogsEventsRequestsStatesAndTheWarningAfterEveryResult) {
    // The fixture has already built the unit by now, so its "started" line is not in this capture.
    test::LogCapture capture;
    backend.reply(200, "[]");
    bloc->onStart(u"U2VjcmV0VG9rZW4="_s);
    backend.reply(404);
    bloc->onRefresh();
    ASSERT_TRUE(recorder.waitFor(4));
    EXPECT_EQ(
        capture.messages(u"JoblistBloc"_s),
        QStringList({
            u"Event: {token: ***}"_s,
            u"State: {jobs: null, error: null, isInit: false, isBusy: true, isResult: false, isException: false}"_s,
            u"_getJobs: {method: GET, path: /jobs, query: null, backend: {host: backend.test, basePath: /api/v1}}"_s,
            u"_getJobs: 200"_s,
            u"State: {jobs: 0, error: null, isInit: false, isBusy: false, isResult: true, isException: false}"_s,
            u"you should use caching with this BloC, pass it in the constructor"_s,
            u"Event: RefreshJobs"_s,
            u"State: {jobs: null, error: null, isInit: false, isBusy: true, isResult: false, isException: false}"_s,
            u"_getJobs: {method: GET, path: /jobs, query: null, backend: {host: backend.test, basePath: /api/v1}}"_s,
            u"_getJobs: 404"_s,
            u"State: {jobs: null, error: status code other than 200 received (404), isInit: false, "
            "isBusy: false, isResult: false, isException: true}"_s,
        }));
    EXPECT_TRUE(capture.contains(u"WARNING JoblistBloc: you should use caching"_s));
    // Searches all captured lines, not just the messages of this unit, for the token in plain
    // text.
    EXPECT_FALSE(capture.lines().join(u'\n').contains(u"U2VjcmV0VG9rZW4="_s));
}

// These texts end up in the log as the event lines. Missing values are written as null, and an
// event without fields is just its name.
TEST_F(JoblistBlocTest, EventTextForms) {
    EXPECT_EQ(DeleteJob({5, std::nullopt}).toString(), u"{id: 5, index: null}"_s);
    EXPECT_EQ(PrintJob({u"44332"_s, 5, 2, std::nullopt}).toString(),
              u"{deviceId: 44332, id: 5, index: 2, options: null}"_s);
    EXPECT_EQ(CopyJob({5, true}).toString(), u"{id: 5, image: true}"_s);
    EXPECT_TRUE(UpdateOptions({JobOptions::fresh(), 5, std::nullopt})
                    .toString()
                    .startsWith(u"{options: {color: false, duplex: 0, copies: 1,"_s));
    EXPECT_TRUE(UpdateOptions({JobOptions::fresh(), 5, std::nullopt}).toString().endsWith(u"}, id: 5, index: null}"_s));
    EXPECT_EQ(DeleteAllJobs().toString(), u"DeleteAllJobs"_s);
}

// Does without the fixture, which would build the unit before a capture could begin.
TEST(JoblistBlocStart, LogsItsStartAtFine) {
    test::LogCapture capture;
    FakeBackend backend;
    auto bloc = makeUnit<JoblistBloc>(backend);
    EXPECT_EQ(capture.lines(), QStringList{u"FINE JoblistBloc: JoblistBloc started"_s});
    // No event has been sent, so the unit is still in its first state.
    EXPECT_TRUE(bloc->state()->isInit);
}

} // namespace
} // namespace quirevo
