#include <QCoreApplication>
#include <QDateTime>
#include <QPointer>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include "case_name.h"
#include "eventually.h"
#include "fake_backend.h"
#include "log_capture.h"
#include "state_recorder.h"
#include "upload/upload_bloc.h"

namespace quirevo {
namespace {

using test::PrintTo;

using namespace Qt::StringLiterals;
using test::FakeBackend;

// "name uid local-id", with "(sending)" while the upload runs.
QString label(const UploadState::Ptr& s) {
    // Exceptions and other states are dealt with first, because only a result is sure to have a
    // queue to go through below.
    if (s->isException) {
        return u"exception "_s + s->error->toString();
    }
    if (!s->isResult) {
        return u"other"_s;
    }
    QStringList tasks;
    for (const DispatcherTask& t : *s->value) {
        // A dash stands for a missing name or uid. Tasks that came from the backend have the local
        // id -1, as in "a.pdf u-1 -1"; those uploaded here count from 1.
        tasks.append(u"%1 %2 %3%4"_s.arg(t.filename.value_or(u"-"_s), t.uid.value_or(u"-"_s))
                         .arg(t.localId)
                         .arg(t.isUploading ? u" (sending)"_s : QString()));
    }
    return u"result ["_s + tasks.join(u", ") + u']';
}

class UploadBlocTest : public ::testing::Test {
protected:
    void start(const QByteArray& queue = "[]") {
        // The start fetches the queue at once, so its answer has to be ready before. The recorder
        // is cleared afterwards but the backend is not: the request of the start stays at index 0
        // of the sent ones.
        backend.reply(200, queue);
        bloc->onStart(u"dG9r"_s);
        ASSERT_TRUE(recorder.waitFor(1));
        recorder.clear();
    }

    FakeBackend backend;
    UnitPtr<UploadBloc> bloc = makeUnit<UploadBloc>(backend);
    test::StateRecorder<UploadBloc> recorder{*bloc, label};
};

TEST_F(UploadBlocTest, StartFetchesTheQueueOnAConnectionOfItsOwn) {
    backend.reply(200, R"([{"filename":"a.pdf","uid":"u-1"},{"uid":"u-2"}])");
    bloc->onStart(u"dG9r"_s);
    ASSERT_TRUE(recorder.waitFor(1));
    // The second entry has no filename, which is allowed and shows as a dash.
    EXPECT_EQ(recorder.seen, QStringList{u"result [a.pdf u-1 -1, - u-2 -1]"_s}) << "no busy state";
    const auto& sent = backend.sent().at(0);
    // Fetching the queue uses a one-off connection, while an upload uses the persistent one.
    EXPECT_EQ(sent.mode, ConnectionMode::OneOff);
    EXPECT_EQ(sent.request.url().toString(), u"https://backend.test/api/v1/jobs/queue"_s);
    EXPECT_EQ(sent.request.headers(), (HeaderList{{u"Accept"_s, u"application/json"_s}, {u"X-Api-Key"_s, u"dG9r"_s}}));
}

TEST_F(UploadBlocTest, UploadShowsTheTaskWhileSendingAndThenWithTheBackendsUid) {
    start();
    const QByteArray pdf("%PDF-1.4 test document");
    backend.reply(202, "\"u-77\"");
    bloc->onUpload(pdf, u"Brief.pdf"_s);
    ASSERT_TRUE(recorder.waitFor(2));
    EXPECT_EQ(recorder.seen, QStringList({u"result [Brief.pdf - 1 (sending)]"_s, u"result [Brief.pdf u-77 1]"_s}));
    // seen holds the text made on arrival; making it again from the kept state shows that
    // finishing the upload did not alter the queue published before.
    EXPECT_EQ(label(recorder.states[0]), u"result [Brief.pdf - 1 (sending)]"_s) << "the earlier result keeps its queue";

    const auto& sent = backend.sent().last();
    EXPECT_EQ(sent.mode, ConnectionMode::Persistent);
    EXPECT_EQ(sent.request.method(), u"POST"_s);
    EXPECT_EQ(sent.request.headersForSending(),
              (HeaderList{{u"Content-Type"_s, u"application/pdf"_s}, {u"X-Api-Key"_s, u"dG9r"_s}}));
    EXPECT_EQ(sent.request.body(), pdf);
    // QByteArray shares its data between copies, so an equal pointer means that the bytes were not
    // duplicated. Anything on the way that writes to the array would detach it and fail here.
    EXPECT_EQ(sent.request.body().constData(), pdf.constData()) << "the document must not be copied on the way";
}

struct UploadQuery {
    const char* name;
    std::optional<QString> filename;
    // An option left unset does not appear in the URL, whereas one set to false does.
    UploadOptions options;
    QString url;
};

class UploadBlocQuery : public UploadBlocTest, public ::testing::WithParamInterface<UploadQuery> {};

TEST_P(UploadBlocQuery, SendsOnlyThePresentValuesInTheirOrder) {
    start();
    backend.reply(202, "\"u\"");
    bloc->onUpload("%PDF", GetParam().filename, GetParam().options);
    ASSERT_TRUE(recorder.waitFor(2));
    // Fully encoded, so that the escapes can be compared: a space has to be %20 and an ampersand
    // in a name %26, or it would end the filename.
    EXPECT_EQ(backend.lastRequest().url().toString(QUrl::FullyEncoded), GetParam().url);
}

// The order in the URL is filename, a3, color, duplex, copies. It is not the order of the fields
// in the options, where copies comes before duplex.
INSTANTIATE_TEST_SUITE_P(
    Cases, UploadBlocQuery,
    ::testing::Values(
        UploadQuery{"FileNameOnly", u"a.pdf"_s, {}, u"https://backend.test/api/v1/jobs/queue?filename=a.pdf"_s},
        UploadQuery{"AllFour",
                    u"a.pdf"_s,
                    {.a3 = false, .color = true, .copies = 2, .duplex = 1},
                    u"https://backend.test/api/v1/jobs/queue?filename=a.pdf&a3=false&color=true&duplex=1&copies=2"_s},
        UploadQuery{"SomeWithoutName",
                    std::nullopt,
                    {.a3 = true, .copies = 3},
                    u"https://backend.test/api/v1/jobs/queue?a3=true&copies=3"_s},
        UploadQuery{"NameNeedsEncoding",
                    u"Mein Brief & Co.pdf"_s,
                    {},
                    u"https://backend.test/api/v1/jobs/queue?filename=Mein%20Brief%20%26%20Co.pdf"_s},
        UploadQuery{"Nothing", std::nullopt, {}, u"https://backend.test/api/v1/jobs/queue"_s}),
    test::CaseName());

// Whoever sent an upload learns from the state that ends it whether the service took it, and a
// refused upload no longer shows as being sent.
TEST_F(UploadBlocTest, TheStateThatEndsAnUploadNamesItAndARefusedOneLeavesTheQueue) {
    start();
    test::LogCapture capture;
    backend.reply(400, R"({"error":"not a pdf"})");
    // The number is returned at once, before the upload has run, so the caller can match it with
    // the uploadId of a later state.
    const int refused = bloc->onUpload("text", u"a.txt"_s);
    backend.reply(202, "\"u-1\"");
    const int accepted = bloc->onUpload("%PDF", u"b.pdf"_s);
    ASSERT_TRUE(recorder.waitFor(4));
    // The third state lists b.pdf alone, so the refused a.txt was taken out of the queue. Its
    // number stays used: the next upload is 2.
    EXPECT_EQ(recorder.seen,
              QStringList({u"result [a.txt - 1 (sending)]"_s, u"exception status code other than 202 received (400)"_s,
                           u"result [b.pdf - 2 (sending)]"_s, u"result [b.pdf u-1 2]"_s}));
    EXPECT_EQ(refused, 1);
    EXPECT_EQ(accepted, 2);
    // While an upload is being sent its state carries no uploadId. Only the state that ends it
    // does, whether as a result or as an exception.
    EXPECT_EQ(recorder.states[0]->uploadId, std::nullopt);
    EXPECT_EQ(recorder.states[1]->uploadId, refused);
    EXPECT_EQ(recorder.states[2]->uploadId, std::nullopt);
    EXPECT_EQ(recorder.states[3]->uploadId, accepted);
    EXPECT_TRUE(capture.contains(u"FINEST UploadBloc: [_postQueue] response: 400 {\"error\":\"not a pdf\"}"_s))
        << "the body is logged before the status check";
}

TEST_F(UploadBlocTest, LocalIdsCountOnAcrossRestarts) {
    start();
    backend.reply(202, "\"a\"");
    bloc->onUpload("1", u"1.pdf"_s);
    backend.reply(202, "\"b\"");
    bloc->onUpload("2", u"2.pdf"_s);
    ASSERT_TRUE(recorder.waitFor(4));
    backend.reply(200, "[]");
    // Starting again with another token replaces the queue, but not the counter for local ids.
    bloc->onStart(u"bmV1"_s);
    ASSERT_TRUE(recorder.waitFor(5));
    backend.reply(202, "\"c\"");
    bloc->onUpload("3", u"3.pdf"_s);
    // Two states for each of three uploads and one for the second start make seven; the first
    // start was cleared away.
    ASSERT_TRUE(recorder.waitFor(7));
    EXPECT_EQ(recorder.seen.at(3), u"result [1.pdf a 1, 2.pdf b 2]"_s);
    EXPECT_EQ(recorder.seen.at(4), u"result []"_s);
    // The upload after the restart gets 3. Starting again from 1 would make its number the same as
    // that of an earlier upload.
    EXPECT_EQ(recorder.seen.at(6), u"result [3.pdf c 3]"_s);
    EXPECT_EQ(backend.lastRequest().header(u"X-Api-Key"_s), u"bmV1"_s);
}

TEST_F(UploadBlocTest, RefreshQueuedDuringAnUploadWaitsForIt) {
    start();
    // Takes the place of the first answer: the upload stays open until the test answers it, and
    // the reply queued below is left for the refresh.
    const auto held = backend.hold();
    bloc->onUpload("%PDF", u"a.pdf"_s);
    backend.reply(200, R"([{"filename":"a.pdf","uid":"u-1"}])");
    bloc->onRefresh();
    ASSERT_TRUE(QTest::qWaitFor([&] { return held->isWaiting(); }, 2000));
    QCoreApplication::processEvents(); // whatever was queued has run
    // The refresh would be the third request. It must not be sent while the upload is open, as the
    // fetched list would replace the queue that holds the running task.
    EXPECT_EQ(backend.sent().size(), 2) << "start and upload only";
    held->answer(202, "\"u-1\"");
    ASSERT_TRUE(recorder.waitFor(3));
    // The last state comes from the backend's list, so the same document has lost its local id and
    // shows -1.
    EXPECT_EQ(recorder.seen,
              QStringList({u"result [a.pdf - 1 (sending)]"_s, u"result [a.pdf u-1 1]"_s, u"result [a.pdf u-1 -1]"_s}));
}

TEST_F(UploadBlocTest, ProgressIsToldUnderTheUploadsOwnNumberAndNeverOutlivesTheUnit) {
    start();
    QSignalSpy progress(bloc.get(), &UploadBloc::uploadProgress);
    const auto held = backend.hold();
    backend.reply(202, "\"u-2\"");
    bloc->onUpload("%PDF", u"a.pdf"_s);
    const int second = bloc->onUpload("%PDF-2", u"b.pdf"_s);
    ASSERT_TRUE(QTest::qWaitFor([&] { return held->isWaiting(); }, 2000));
    // Kept in a variable so that it can still be called after the unit is gone.
    const ApiRequest::UploadProgress tell = backend.lastRequest().uploadProgress();
    ASSERT_TRUE(tell) << "the upload asks to hear its progress";
    tell(2, 4);
    ASSERT_EQ(progress.size(), 1);
    // The second upload is already queued and has its number, yet the progress has to carry 1, the
    // number of the upload being sent.
    EXPECT_EQ(progress.at(0), (QVariantList{1, qint64(2), qint64(4)}));

    held->answer(202, "\"u-1\"");
    // Start, first upload and second upload: from the third request on, lastRequest belongs to
    // b.pdf, whose 6 bytes are reported next.
    ASSERT_TRUE(QTest::qWaitFor([&] { return backend.sent().size() == 3; }, 2000));
    backend.lastRequest().uploadProgress()(6, 6);
    EXPECT_EQ(progress.at(1), (QVariantList{second, qint64(6), qint64(6)}));
    // Both uploads have to be over before the unit is released.
    ASSERT_TRUE(recorder.waitFor(4));

    // A reply that goes on reporting after the unit is gone must not reach it.
    const QPointer<UploadBloc> gone(bloc.get());
    bloc.reset();
    // The unit may not be destroyed at once by the reset, so the event loop runs until the
    // QPointer turns null. Only then is the late call below a real check.
    ASSERT_TRUE(QTest::qWaitFor([&] { return gone.isNull(); }, 2000));
    tell(4, 4);
    EXPECT_EQ(progress.size(), 2);
}

struct BrokenAnswer {
    const char* name;
    // True breaks the answer to an upload, false the answer to a refresh.
    bool upload;
    int status;
    QByteArray body;
    std::optional<QString> networkError;
};

class UploadBlocBrokenAnswer : public UploadBlocTest, public ::testing::WithParamInterface<BrokenAnswer> {};

TEST_P(UploadBlocBrokenAnswer, EndsTheEventAndTakesTheNextOne) {
    const BrokenAnswer& c = GetParam();
    start(R"([{"filename":"old.pdf","uid":"u-0"}])");
    if (c.networkError) {
        backend.failWith(*c.networkError);
    } else {
        backend.reply(c.status, c.body);
    }
    if (c.upload) {
        bloc->onUpload("%PDF", u"a.pdf"_s);
    } else {
        bloc->onRefresh();
        ASSERT_TRUE(test::settled(*bloc)); // a refresh asked for while one waits is merged into it
    }
    backend.reply(200, "[]");
    bloc->onRefresh();
    ASSERT_TRUE(recorder.waitFor(c.upload ? 2 : 1));
    const QStringList expected = c.upload
                                     ? QStringList({u"result [old.pdf u-0 -1, a.pdf - 1 (sending)]"_s, u"result []"_s})
                                     : QStringList{u"result []"_s};
    EXPECT_EQ(recorder.seen, expected);
}

INSTANTIATE_TEST_SUITE_P(Cases, UploadBlocBrokenAnswer,
                         ::testing::Values(BrokenAnswer{"UploadAnswerNotJson", true, 202, "u-1", std::nullopt},
                                           BrokenAnswer{"UploadAnswerAnObject", true, 202, R"({"uid":"u-1"})",
                                                        std::nullopt},
                                           BrokenAnswer{"QueueNotJson", false, 200, "<html>", std::nullopt},
                                           BrokenAnswer{"QueueAnObject", false, 200, "{}", std::nullopt},
                                           BrokenAnswer{"QueueUidANumber", false, 200, R"([{"uid":7}])", std::nullopt},
                                           BrokenAnswer{"QueueConnectionDropped", false, 0, "", u"Connection reset"_s}),
                         test::CaseName());

// The upload's answer was lost. The service may have made the task or even the job: only what it
// says decides whether the upload ends accepted or failed, never a guess that sends it twice.
struct LostUploadAnswer {
    const char* name;
    QByteArray queueBefore;
    std::optional<QByteArray> queueAfter; // absent: the service still does not answer
    std::optional<QByteArray> jobsAfter;
    QString ending;
};

class UploadBlocLostAnswer : public UploadBlocTest, public ::testing::WithParamInterface<LostUploadAnswer> {};

TEST_P(UploadBlocLostAnswer, AsksTheServiceBeforeItEndsTheUpload) {
    const LostUploadAnswer& c = GetParam();
    start(c.queueBefore);
    backend.failWith(u"Connection reset"_s);
    c.queueAfter ? backend.reply(200, *c.queueAfter) : backend.failWith(u"Connection refused"_s);
    if (c.jobsAfter) {
        backend.reply(200, *c.jobsAfter);
    }
    bloc->onUpload("%PDF", u"a.pdf"_s);
    ASSERT_TRUE(recorder.waitFor(2));
    const UploadState::Ptr& last = recorder.states.back();
    EXPECT_EQ(last->uploadId, std::optional<int>(1)) << "the state names the upload it ends";
    EXPECT_EQ(recorder.seen.last(), c.ending);
    const auto& sent = backend.sent();
    EXPECT_EQ(std::count_if(sent.begin(), sent.end(), [](const auto& s) { return s.request.method() == u"POST"_s; }),
              1);
}

const QByteArray kRecentJob =
    u"[{\"id\":5,\"timestamp\":%1,\"info\":{\"filename\":\"a.pdf\"}}]"_s.arg(QDateTime::currentSecsSinceEpoch())
        .toUtf8();

INSTANTIATE_TEST_SUITE_P(
    Cases, UploadBlocLostAnswer,
    ::testing::Values(LostUploadAnswer{"NowInTheQueue", R"([{"filename":"old.pdf","uid":"u-0"}])",
                                       R"([{"filename":"old.pdf","uid":"u-0"},{"filename":"a.pdf","uid":"u-9"}])",
                                       std::nullopt, u"result [old.pdf u-0 -1, a.pdf u-9 -1]"_s},
                      LostUploadAnswer{"AlreadyAJob", "[]", "[]", kRecentJob, u"result [a.pdf - 1]"_s},
                      LostUploadAnswer{"OnlyAnOldJobOfThatName", "[]", "[]",
                                       R"([{"id":5,"timestamp":1000,"info":{"filename":"a.pdf"}}])",
                                       u"exception no answer from the service (0)"_s},
                      LostUploadAnswer{"OnlyAnEarlierTaskOfThatName", R"([{"filename":"a.pdf","uid":"u-0"}])",
                                       R"([{"filename":"a.pdf","uid":"u-0"}])", "[]",
                                       u"exception no answer from the service (0)"_s},
                      LostUploadAnswer{"ServiceStillDown", "[]", std::nullopt, std::nullopt,
                                       u"exception no answer from the service (0)"_s}),
    test::CaseName());

TEST_F(UploadBlocTest, RefusedFetchLogsNoAnswerLine) {
    start(R"([{"filename":"old.pdf","uid":"u-0"}])");
    test::LogCapture capture;
    backend.reply(500, "oops");
    bloc->onRefresh();
    ASSERT_TRUE(recorder.waitFor(1));
    EXPECT_EQ(recorder.seen, QStringList{u"exception status code other than 200 received (500)"_s});
    // The full list shows that a refused fetch logs its request and its error but not the body. An
    // upload differs: its answer is logged before the status is checked.
    EXPECT_EQ(capture.messages(u"UploadBloc"_s),
              QStringList({u"Event: RefreshUploads"_s,
                           u"[_getQueue] request: {method: GET, path: /jobs/queue, query: null, backend: "
                           "{host: backend.test, basePath: /api/v1}}"_s,
                           u"State: {queue: null, error: status code other than 200 received (500), isInit: false, "
                           "isBusy: false, isResult: false, isException: true}"_s}));
}

TEST_F(UploadBlocTest, LogLines) {
    test::LogCapture capture;
    backend.reply(200, R"([{"filename":"a.pdf","uid":"u-1"}])");
    // The fixture's start is not used here, because the lines of the first fetch have to be
    // captured and the state must be counted.
    bloc->onStart(u"U2VjcmV0"_s);
    backend.reply(202, "\"u-2\"");
    bloc->onUpload("%PDF", u"b.pdf"_s, {.copies = 2});
    ASSERT_TRUE(recorder.waitFor(3));
    const QStringList lines = capture.lines();
    EXPECT_TRUE(lines.contains(u"FINE UploadBloc: Event: {token: ***}"_s));
    EXPECT_TRUE(
        lines.contains(u"FINEST UploadBloc: [_getQueue] response: 200 [{\"filename\":\"a.pdf\",\"uid\":\"u-1\"}]"_s));
    // The document appears as its size only, 4 for the bytes of "%PDF", and options left unset are
    // written as null.
    EXPECT_TRUE(lines.contains(
        u"FINE UploadBloc: Event: {data: 4, color: null, a3: null, duplex: null, copies: 2, filename: b.pdf}"_s));
    EXPECT_TRUE(lines.contains(u"FINER UploadBloc: [_postQueue] request: {method: POST, path: /jobs/queue, query: "
                               "{filename: b.pdf, copies: 2}, backend: {host: backend.test, basePath: /api/v1}}"_s));
    EXPECT_TRUE(lines.contains(u"FINEST UploadBloc: [_postQueue] response: 202 \"u-2\""_s));
    // The state logged while sending: the fetched task keeps -1, and the new one has local id 1
    // and no uid yet.
    EXPECT_TRUE(lines.contains(u"FINE UploadBloc: State: {queue: [{filename: a.pdf, isUploading: false, uid: u-1, "
                               "local_id: -1, progress: null}, {filename: b.pdf, isUploading: true, uid: null, "
                               "local_id: 1, progress: null}], error: null, isInit: false, isBusy: false, "
                               "isResult: true, isException: false}"_s));
    // Searches all captured lines, so the token must not turn up in a request or a state either.
    EXPECT_FALSE(lines.join(u'\n').contains(u"U2VjcmV0"_s));
}

} // namespace
} // namespace quirevo
