/*
 * Checks that a recording wrapper around a backend notes exchanges in a log and still hands the
 * answer or the error to the caller. A fake backend plays back prepared outcomes and a fake clock
 * supplies the time, so the recorded values can be compared exactly. The log is also tested alone
 * for its limit, and one case ends it while a call is in flight.
 */
#include <gtest/gtest.h>

#include "exceptions/api_exception.h"
#include "fake_backend.h"
#include "fake_clock.h"
#include "models/exchange_log.h"
#include "run_task.h"

namespace quirevo {
namespace {

using namespace Qt::StringLiterals;

TEST(RecordingBackend, KeepsMethodPathStatusAndSizeButNoQueryAndRecordsFailures) {
    test::FakeBackend inner;
    test::FakeClock clock;
    ExchangeLog log;
    RecordingBackend recording(inner, log, clock);
    // Outcomes are used in the order they are queued: the first send gets the 200 with five bytes,
    // the second gets the failure.
    inner.reply(200, "12345");
    inner.failWith(u"connection refused"_s);

    const ApiRequest jobs(u"GET"_s, u"/jobs"_s, recording, QueryParameters{{u"code"_s, u"SECRET"_s}});
    EXPECT_EQ(test::runTask(recording.send(jobs, ConnectionMode::Persistent)).statusCode(), 200);
    const ApiRequest credit(u"POST"_s, u"/journal"_s, recording);
    EXPECT_THROW(test::runTask(recording.send(credit, ConnectionMode::OneOff)), NetworkError);

    ASSERT_EQ(log.entries().size(), 2u);
    const Exchange& first = log.entries()[0];
    EXPECT_EQ(first.method, u"GET"_s);
    EXPECT_EQ(first.path, u"/api/v1/jobs"_s);
    EXPECT_EQ(first.status, 200);
    EXPECT_EQ(first.bytes, 5);
    EXPECT_EQ(first.time, clock.now());
    EXPECT_EQ(log.entries()[1].status, 0) << "no answer";
    EXPECT_FALSE(first.toText().contains(u"SECRET"_s));
    EXPECT_EQ(inner.sent()[1].mode, ConnectionMode::OneOff);
}

// A call still on its way when the session and its log end is answered without them.
TEST(RecordingBackend, AnAnswerAfterTheLogIsGoneIsPassedOnUnrecorded) {
    test::FakeBackend inner;
    test::FakeClock clock;
    auto log = std::make_unique<ExchangeLog>();
    RecordingBackend recording(inner, *log, clock);
    const std::shared_ptr<test::HeldAnswer> held = inner.hold();
    const ApiRequest jobs(u"GET"_s, u"/jobs"_s, recording);
    // The call must be under way before log.reset(), so that the answer arrives when the log given
    // to the recorder no longer exists.
    QCoro::Task<ApiResponse> sending = recording.send(jobs, ConnectionMode::Persistent);
    log.reset();
    held->answer(200, "[]");
    EXPECT_EQ(test::runTask(std::move(sending)).statusCode(), 200);
}

TEST(ExchangeLog, KeepsTheNewestUpToItsCapacity) {
    ExchangeLog log(3);
    for (int status : {201, 202, 203, 204, 205}) {
        log.add(Exchange{QDateTime(), u"GET"_s, u"/x"_s, status});
    }
    // Five entries into three places push out 201 and 202, leaving 203 at the front.
    ASSERT_EQ(log.entries().size(), 3u);
    EXPECT_EQ(log.entries().front().status, 203);
    EXPECT_EQ(log.entries().back().status, 205);
}

} // namespace
} // namespace quirevo
