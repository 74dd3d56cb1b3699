/*
 * Runs the preview bloc against a scripted backend and compares the states it emits, shortened to
 * one-line labels, and the requests it sends. The fixture hands over the token first; a test then
 * queues replies, asks for previews and waits for a number of states. Replies are used up in the
 * order they were queued, across requests, so their order in a test decides which page gets which
 * answer.
 */
#include <QCoreApplication>

#include <gtest/gtest.h>

#include "case_name.h"
#include "fake_backend.h"
#include "fake_clock.h"
#include "log_capture.h"
#include "preview/preview_bloc.h"
#include "state_recorder.h"

namespace quirevo {
namespace {

using test::PrintTo;

using namespace Qt::StringLiterals;
using test::FakeBackend;

// A set is shown as job id and number of previews, so two jobs with one page each read result
// [5:1, 6:1]. The exception is dealt with first, as value is dereferenced only for the other
// states.
QString label(const PreviewState::Ptr& s) {
    if (s->isException) {
        return u"exception "_s + s->error->toString();
    }
    QStringList sets;
    for (const PreviewSet& set : *s->value) {
        sets.append(u"%1:%2"_s.arg(set.jobId).arg(set.previews.size()));
    }
    return u"result ["_s + sets.join(u", ") + u']';
}

Job jobWithPages(qint64 id, std::optional<int> pagecount) {
    Job job;
    job.id = id;
    job.timestamp = 1700000000;
    // A count of 0 still sets info, and the difference matters: no info ends without a state,
    // while 0 pages gives a result with an empty set.
    if (pagecount) {
        job.info = JobInfo{.pagecount = *pagecount};
    }
    job.options = JobOptions::fresh();
    return job;
}

QStringList paths(const FakeBackend& backend) {
    QStringList result;
    for (const auto& sent : backend.sent()) {
        result.append(sent.request.path());
    }
    return result;
}

// Members are destroyed in reverse order, so the recorder goes before the bloc it watches, and the
// bloc before the backend and clock it was given. The recorder is already in place when the
// constructor body calls onStart; the tests rely on that call adding no state of its own.
class PreviewBlocTest : public ::testing::Test {
protected:
    PreviewBlocTest() { bloc->onStart(u"dG9r"_s); }

    FakeBackend backend;
    test::FakeClock clock;
    UnitPtr<PreviewBloc> bloc = makeUnit<PreviewBloc>(backend, clock);
    test::StateRecorder<PreviewBloc> recorder{*bloc, label};
};

struct PageCase {
    const char* name;
    int pagecount;
    QStringList paths;
};

class PreviewBlocPages : public PreviewBlocTest, public ::testing::WithParamInterface<PageCase> {};

TEST_P(PreviewBlocPages, FetchesAtMostFourPagesInOrder) {
    const PageCase& c = GetParam();
    for (qsizetype i = 0; i < c.paths.size(); ++i) {
        // Each body carries its page number, so pages stored in the wrong order show up even if
        // the paths are right.
        backend.reply(200, "jpeg" + QByteArray::number(i));
    }
    bloc->onGetPreview(jobWithPages(5, c.pagecount));
    ASSERT_TRUE(recorder.waitFor(1));
    EXPECT_EQ(recorder.seen, QStringList{u"result [5:%1]"_s.arg(c.paths.size())});
    EXPECT_EQ(paths(backend), c.paths);
    const PreviewSet& set = recorder.states.back()->value->last();
    for (qsizetype i = 0; i < set.previews.size(); ++i) {
        EXPECT_EQ(set.previews[i], "jpeg" + QByteArray::number(i)) << "page " << i;
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, PreviewBlocPages,
                         ::testing::Values(PageCase{"TwoPages", 2, {u"/jobs/5/preview/0"_s, u"/jobs/5/preview/1"_s}},
                                           PageCase{"TenPages",
                                                    10,
                                                    {u"/jobs/5/preview/0"_s, u"/jobs/5/preview/1"_s,
                                                     u"/jobs/5/preview/2"_s, u"/jobs/5/preview/3"_s}},
                                           PageCase{"NoPages", 0, {}}),
                         test::CaseName());

TEST_F(PreviewBlocTest, PagesAreFetchedOneAfterTheOther) {
    // Held replies let the test look between the two requests: page 0 stays unanswered until the
    // number of requests sent has been checked.
    const auto page0 = backend.hold();
    const auto page1 = backend.hold();
    bloc->onGetPreview(jobWithPages(5, 2));
    ASSERT_TRUE(QTest::qWaitFor([&] { return page0->isWaiting(); }, 2000));
    QCoreApplication::processEvents(); // whatever was queued has run
    EXPECT_EQ(backend.sent().size(), 1) << "page 1 must wait for page 0";
    page0->answer(200, "a");
    ASSERT_TRUE(QTest::qWaitFor([&] { return page1->isWaiting(); }, 2000));
    page1->answer(200, "b");
    ASSERT_TRUE(recorder.waitFor(1));
    // The last request is the one for page 1; it must carry the token given to onStart.
    const ApiRequest& request = backend.lastRequest();
    EXPECT_EQ(request.headers(), (HeaderList{{u"Accept"_s, u"image/jpeg"_s}, {u"X-Api-Key"_s, u"dG9r"_s}}));
}

TEST_F(PreviewBlocTest, EarlierResultKeepsItsSetsAndAnUnchangedListStaysTheSameObject) {
    backend.reply(200, "a");
    bloc->onGetPreview(jobWithPages(5, 1));
    ASSERT_TRUE(recorder.waitFor(1));
    const PreviewState::Ptr first = recorder.states.back();
    backend.reply(200, "b");
    bloc->onGetPreview(jobWithPages(6, 1));
    // No second reply is queued for job 6, because its set is held by now.
    bloc->onGetPreview(jobWithPages(6, 1));
    ASSERT_TRUE(recorder.waitFor(3));
    EXPECT_EQ(label(first), u"result [5:1]"_s);
    // This compares the list objects, not their contents. Adding job 6 must build a new list, or
    // the state kept in first would show job 6 too.
    EXPECT_NE(recorder.states[1]->value, first->value);
    EXPECT_EQ(recorder.states[2]->value, recorder.states[1]->value) << "nothing fetched, nothing changed";
}

TEST_F(PreviewBlocTest, KnownJobIsServedFromTheHeldSet) {
    backend.reply(200, "a");
    bloc->onGetPreview(jobWithPages(5, 1));
    bloc->onGetPreview(jobWithPages(5, 1));
    ASSERT_TRUE(recorder.waitFor(2));
    EXPECT_EQ(recorder.seen, QStringList({u"result [5:1]"_s, u"result [5:1]"_s}));
    EXPECT_EQ(backend.sent().size(), 1);
}

TEST_F(PreviewBlocTest, RefusalAtPageTwoDropsTheSetAndALaterRequestStartsAfresh) {
    backend.reply(200, "a");
    backend.reply(200, "b");
    // Pages 0 and 1 arrive and page 2 is refused; the three replies queued next serve the second
    // request, which must ask for page 0 again instead of going on from a partial set.
    backend.reply(404);
    bloc->onGetPreview(jobWithPages(5, 3));
    for (int i = 0; i < 3; ++i) {
        backend.reply(200, "c");
    }
    bloc->onGetPreview(jobWithPages(5, 3));
    ASSERT_TRUE(recorder.waitFor(2));
    EXPECT_EQ(recorder.seen,
              QStringList({u"exception status code other than 200 received (404)"_s, u"result [5:3]"_s}));
    EXPECT_EQ(paths(backend).mid(3),
              QStringList({u"/jobs/5/preview/0"_s, u"/jobs/5/preview/1"_s, u"/jobs/5/preview/2"_s}));
}

TEST_F(PreviewBlocTest, JobWithoutInfoOrBrokenConnectionEndsTheEventQuietly) {
    bloc->onGetPreview(jobWithPages(4, std::nullopt));
    backend.failWith(u"Connection reset"_s);
    bloc->onGetPreview(jobWithPages(5, 1));
    backend.reply(200, "a");
    // This job marks the end: a label with job 6 alone shows that the two before it gave no state
    // and left no set behind.
    bloc->onGetPreview(jobWithPages(6, 1));
    ASSERT_TRUE(recorder.waitFor(1));
    EXPECT_EQ(recorder.seen, QStringList{u"result [6:1]"_s});
}

TEST_F(PreviewBlocTest, EventLineShowsTheJobWithItsEstimate) {
    test::LogCapture capture;
    // The estimate depends on the clock's date, here giving 15 for 3 pages, or 5 a page.
    clock.setNow(QDateTime(QDate(2022, 3, 1), QTime(12, 0)));
    Job job = jobWithPages(5, 0);
    job.info->pagecount = 3;
    backend.reply(200, "a");
    backend.reply(200, "b");
    backend.reply(200, "c");
    bloc->onGetPreview(job);
    ASSERT_TRUE(recorder.waitFor(1));
    const QStringList messages = capture.messages(u"PreviewBloc"_s);
    ASSERT_EQ(messages.size(), 9) << messages.join(u'\n').toStdString();
    // onStart was called before the capture existed, yet its line is expected first: the event is
    // handled only once waitFor lets queued work run.
    EXPECT_EQ(messages.first(), u"Event: {token: ***}"_s);
    EXPECT_TRUE(messages[1].startsWith(u"Event: {job: {id: 5, timestamp: 1700000000, info: {filename: null"_s));
    EXPECT_TRUE(messages[1].endsWith(u"estimation: 15}}"_s)) << "3 pages at the old price";
    EXPECT_TRUE(messages.contains(u"_getPreview: 200"_s));
    EXPECT_EQ(messages.last(), u"State: {previewSets: [{jobId: 5, previews: 3}], error: null, isInit: false, "
                               "isBusy: false, isResult: true, isException: false}"_s);
}

} // namespace
} // namespace quirevo
