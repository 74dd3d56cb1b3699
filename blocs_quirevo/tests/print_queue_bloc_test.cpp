#include <gtest/gtest.h>

#include "case_name.h"
#include "eventually.h"
#include "fake_backend.h"
#include "log_capture.h"
#include "print_queue/print_queue_bloc.h"
#include "state_recorder.h"

namespace quirevo {
namespace {

using test::PrintTo;

using namespace Qt::StringLiterals;
using test::FakeBackend;

QString label(const PrintQueueState::Ptr& s) {
    // Exactly one flag should be set in a state. Any other number is added to the text, so a state
    // that is, say, both result and busy fails the comparison instead of passing as a plain
    // result.
    const int flags = int(s->isInit) + int(s->isBusy) + int(s->isResult) + int(s->isException) + int(s->isLocked);
    QString text;
    if (s->isLocked) {
        text = u"locked"_s;
    } else if (s->isException) {
        text = u"exception "_s + s->error->toString();
    } else if (s->isResult) {
        text = u"result "_s + s->value->toString();
    } else {
        text = u"other"_s;
    }
    return flags == 1 ? text : text + u" (flags: %1)"_s.arg(flags);
}

class PrintQueueBlocTest : public ::testing::Test {
protected:
    void choosePrinter() {
        // The token has to be given before the printer. Choosing the printer publishes the first
        // state, and clearing it lets a test count its own states from 1. A failed ASSERT in here
        // leaves only this helper, not the calling test.
        bloc->onStart(u"dG9r"_s);
        bloc->onSetDeviceId(u"44332"_s);
        ASSERT_TRUE(recorder.waitFor(1));
        ASSERT_EQ(recorder.seen, QStringList{u"result {incoming: [], processing: []}"_s});
        recorder.clear();
    }

    FakeBackend backend;
    // The members are built in the order they stand: the unit needs the backend, and the recorder
    // must be listening before a test sends the first event.
    UnitPtr<PrintQueueBloc> bloc = makeUnit<PrintQueueBloc>(backend);
    test::StateRecorder<PrintQueueBloc> recorder{*bloc, label};
};

TEST_F(PrintQueueBlocTest, StartPublishesNothingAndChoosingAPrinterGivesEmptyLists) {
    bloc->onStart(u"dG9r"_s);
    // Start publishes no state to wait for, so the test waits until the unit has settled and then
    // checks that nothing came.
    ASSERT_TRUE(test::settled(*bloc));
    EXPECT_TRUE(recorder.seen.isEmpty());
    EXPECT_TRUE(bloc->state()->isInit);
    choosePrinter();
    EXPECT_TRUE(backend.sent().isEmpty());
}

TEST_F(PrintQueueBlocTest, LockRenewAndRelease) {
    choosePrinter();
    // One answer for each of the three events below. The second lock, sent while the first holds,
    // goes out as another POST and publishes locked again.
    backend.reply(202, "\"res-1\"");
    bloc->onLockDevice();
    backend.reply(202, "\"res-1\"");
    bloc->onLockDevice();
    backend.reply(205);
    bloc->onDelete();
    ASSERT_TRUE(recorder.waitFor(3));
    // A release gives null lists, whereas choosing a printer gives empty ones.
    EXPECT_EQ(recorder.seen, QStringList({u"locked"_s, u"locked"_s, u"result {incoming: null, processing: null}"_s}));
    EXPECT_FALSE(recorder.states.back()->isLocked);

    ASSERT_EQ(backend.sent().size(), 3);
    for (const auto& sent : backend.sent()) {
        EXPECT_EQ(sent.request.url().toString(), u"https://backend.test/api/v1/printers/44332/queue"_s);
        EXPECT_EQ(sent.request.headers(), (HeaderList{{u"X-Api-Key"_s, u"dG9r"_s}}));
        EXPECT_TRUE(sent.request.body().isEmpty());
    }
    EXPECT_EQ(backend.sent().at(0).request.method(), u"POST"_s);
    EXPECT_EQ(backend.sent().at(2).request.method(), u"DELETE"_s);

    // The printer stays chosen after a release.
    backend.reply(202, "\"res-2\"");
    bloc->onLockDevice();
    // The recorder was not cleared, so this is the fourth state since choosePrinter.
    ASSERT_TRUE(recorder.waitFor(4));
    EXPECT_EQ(backend.lastRequest().path(), u"/printers/44332/queue"_s);
}

struct Refusal {
    const char* name;
    // True sends a lock, false a release.
    bool lock;
    int status;
    QString expected;
};

class PrintQueueBlocRefusal : public PrintQueueBlocTest, public ::testing::WithParamInterface<Refusal> {};

TEST_P(PrintQueueBlocRefusal, PublishesTheStatusUnlocked) {
    choosePrinter();
    // The body is valid JSON, so it is the status alone that makes the request fail.
    backend.reply(GetParam().status, "\"x\"");
    GetParam().lock ? bloc->onLockDevice() : bloc->onDelete();
    ASSERT_TRUE(recorder.waitFor(1));
    EXPECT_EQ(recorder.seen, QStringList{GetParam().expected});
    // Success is one exact code, 202 for a lock and 205 for a release; a 200 is published as an
    // exception and keeps its number.
    EXPECT_EQ(recorder.states.back()->error->statusCode(), GetParam().status);
}

INSTANTIATE_TEST_SUITE_P(Cases, PrintQueueBlocRefusal,
                         ::testing::Values(Refusal{"LockedByAnotherUser", true, 423, u"exception not 202 (423)"_s},
                                           Refusal{"UnknownPrinter", true, 404, u"exception not 202 (404)"_s},
                                           Refusal{"LockAnsweredWithOtherSuccess", true, 200,
                                                   u"exception not 202 (200)"_s},
                                           Refusal{"ReleaseAnsweredWith200", false, 200, u"exception not 205 (200)"_s},
                                           Refusal{"ReleaseUnauthorized", false, 401, u"exception not 205 (401)"_s}),
                         test::CaseName());

TEST_F(PrintQueueBlocTest, LockLogsTheBodyBeforeCheckingTheStatus) {
    choosePrinter();
    // Captures only from here on, so the lines of the start and of choosing the printer stay out
    // of the exact list below.
    test::LogCapture capture;
    backend.reply(423, "\"locked by someone else\"");
    bloc->onLockDevice();
    backend.reply(205);
    bloc->onDelete();
    ASSERT_TRUE(recorder.waitFor(2));
    const QString request = u"{method: POST, path: /printers/44332/queue, query: null, backend: {host: backend.test, "
                            "basePath: /api/v1}}"_s;
    EXPECT_EQ(
        capture.messages(u"PrintQueueBloc"_s),
        QStringList({u"Event: {queueUid: null}"_s, u"_postQueue "_s + request,
                     u"_postQueue: 423 \"locked by someone else\""_s,
                     u"State: {value: null, error: not 202 (423), isInit: false, isBusy: false, isException: true}"_s,
                     u"Event: {uid: null}"_s,
                     u"_deleteQueue {method: DELETE, path: /printers/44332/queue, query: null, backend: "
                     "{host: backend.test, basePath: /api/v1}}"_s,
                     u"_deleteQueue: 205"_s,
                     u"State: {value: {incoming: null, processing: null}, error: null, isInit: false, "
                     "isBusy: false, isException: false}"_s}));
}

TEST_F(PrintQueueBlocTest, WithoutAPrinterNothingIsSentAndTheNextEventRuns) {
    bloc->onStart(u"dG9r"_s);
    bloc->onLockDevice();
    bloc->onDelete();
    bloc->onSetDeviceId(u"10001"_s);
    ASSERT_TRUE(recorder.waitFor(1));
    // Neither the lock nor the release leaves a state; the only one comes from choosing the
    // printer, which shows that the earlier events ended and did not block the queue.
    EXPECT_EQ(recorder.seen, QStringList{u"result {incoming: [], processing: []}"_s});
    EXPECT_TRUE(backend.sent().isEmpty());
}

struct BrokenLock {
    const char* name;
    QByteArray body;
    // When set, the request fails with this text and the body is not used.
    std::optional<QString> networkError;
};

class PrintQueueBlocBrokenLock : public PrintQueueBlocTest, public ::testing::WithParamInterface<BrokenLock> {};

TEST_P(PrintQueueBlocBrokenLock, PublishesNothingAndTakesTheNextEvent) {
    choosePrinter();
    if (GetParam().networkError) {
        backend.failWith(*GetParam().networkError);
    } else {
        backend.reply(202, GetParam().body);
    }
    bloc->onLockDevice();
    // The second lock proves that the unit goes on: its locked is the only state, so the broken
    // one before it published nothing, not even an exception.
    backend.reply(202, "\"ok\"");
    bloc->onLockDevice();
    ASSERT_TRUE(recorder.waitFor(1));
    EXPECT_EQ(recorder.seen, QStringList{u"locked"_s});
}

INSTANTIATE_TEST_SUITE_P(Cases, PrintQueueBlocBrokenLock,
                         ::testing::Values(BrokenLock{"BodyNotJson", "res-1", std::nullopt},
                                           BrokenLock{"EmptyBody", "", std::nullopt},
                                           BrokenLock{"ConnectionDropped", "", u"Connection reset"_s}),
                         test::CaseName());

// What the unit knows of the reservation after a sequence of calls, all queued at once.
struct Call {
    bool lock;  // otherwise a release
    int status; // 0: no answer at all
};

struct ReservationCase {
    const char* name;
    std::vector<Call> calls;
    bool mayBeReserved;
};

class PrintQueueBlocReservation : public PrintQueueBlocTest, public ::testing::WithParamInterface<ReservationCase> {};

TEST_P(PrintQueueBlocReservation, IsKnownFromTheCallsAndTheirAnswers) {
    choosePrinter();
    for (const Call& call : GetParam().calls) {
        if (call.status == 0) {
            backend.failWith(u"Connection reset"_s);
        } else {
            backend.reply(call.status, "\"r\"");
        }
        call.lock ? bloc->onLockDevice() : bloc->onDelete();
        EXPECT_EQ(bloc->mayBeReserved(), call.lock) << "known as soon as it is asked for";
    }
    ASSERT_TRUE(test::settled(*bloc));
    EXPECT_EQ(bloc->mayBeReserved(), GetParam().mayBeReserved);
    EXPECT_FALSE(bloc->releaseOnItsWay());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PrintQueueBlocReservation,
    ::testing::Values(ReservationCase{"Locked", {{true, 202}}, true}, ReservationCase{"Refused", {{true, 423}}, false},
                      ReservationCase{"UnknownPrinter", {{true, 404}}, false},
                      ReservationCase{"LockWithoutAnswer", {{true, 0}}, true},
                      ReservationCase{"Released", {{true, 202}, {false, 205}}, false},
                      ReservationCase{"ReleaseRefused", {{true, 202}, {false, 200}}, false},
                      ReservationCase{"RefusedThenLockedAgain", {{true, 423}, {true, 202}}, true},
                      ReservationCase{"RenewalRefused", {{true, 202}, {true, 423}}, false},
                      ReservationCase{"ReleasedThenRefused", {{true, 202}, {false, 205}, {true, 423}}, false},
                      ReservationCase{"RefusedLockBeforeARelease", {{true, 423}, {false, 205}}, false}),
    test::CaseName());

TEST_F(PrintQueueBlocTest, AReleaseIsOnItsWayUntilItsAnswerArrives) {
    choosePrinter();
    backend.reply(202, "\"r\"");
    bloc->onLockDevice();
    const auto held = backend.hold();
    bloc->onDelete();
    EXPECT_TRUE(bloc->releaseOnItsWay());
    EXPECT_FALSE(bloc->mayBeReserved());
    ASSERT_TRUE(test::eventually([&] { return held->isWaiting(); }));
    EXPECT_TRUE(bloc->releaseOnItsWay());
    held->answer(205);
    ASSERT_TRUE(recorder.waitFor(2));
    EXPECT_FALSE(bloc->releaseOnItsWay());
}

TEST_F(PrintQueueBlocTest, ANewLoginHoldsNoReservationAndWaitsForNoRelease) {
    choosePrinter();
    backend.reply(202, "\"r\"");
    bloc->onLockDevice();
    ASSERT_TRUE(test::settled(*bloc));
    const auto held = backend.hold();
    bloc->onDelete();
    bloc->onLockDevice(); // dropped by the new login
    ASSERT_TRUE(test::eventually([&] { return held->isWaiting(); }));
    bloc->startOver();
    EXPECT_FALSE(bloc->mayBeReserved());
    EXPECT_FALSE(bloc->releaseOnItsWay());
    held->answer(205);
    ASSERT_TRUE(test::settled(*bloc));
    EXPECT_FALSE(bloc->releaseOnItsWay());

    // The new login's own calls count, also those asked for while the old one's was on its way.
    const auto next = backend.hold();
    bloc->onDelete();
    EXPECT_TRUE(bloc->releaseOnItsWay());
    ASSERT_TRUE(test::eventually([&] { return next->isWaiting(); }));
    next->answer(205);
    ASSERT_TRUE(test::settled(*bloc));
    EXPECT_FALSE(bloc->releaseOnItsWay());
}

TEST_F(PrintQueueBlocTest, TheNewLoginsCallsCountWhileTheOldOnesEnd) {
    choosePrinter();
    const auto old = backend.hold();
    bloc->onLockDevice();
    ASSERT_TRUE(test::eventually([&] { return old->isWaiting(); }));
    bloc->startOver();
    backend.reply(202, "\"r\"");
    bloc->onLockDevice(); // the new login's list
    old->answer(423);     // the old login's lock, refused after the new one asked for its own
    ASSERT_TRUE(test::eventually([&] { return backend.sent().size() == 2; }));
    ASSERT_TRUE(test::settled(*bloc));
    EXPECT_TRUE(bloc->mayBeReserved()) << "the new login's lock holds";

    const auto release = backend.hold();
    bloc->onDelete();
    ASSERT_TRUE(test::eventually([&] { return release->isWaiting(); }));
    EXPECT_TRUE(bloc->releaseOnItsWay());
    release->answer(205);
    ASSERT_TRUE(test::settled(*bloc));
    EXPECT_FALSE(bloc->releaseOnItsWay());
    EXPECT_FALSE(bloc->mayBeReserved());
}

TEST(PrintQueueBlocStart, LogsItsStartAndTheTokenNever) {
    // The capture has to exist before the unit is made, or the started line would be missed. For
    // that reason the unit is built here and not by the fixture.
    test::LogCapture capture;
    FakeBackend backend;
    auto bloc = makeUnit<PrintQueueBloc>(backend);
    bloc->onStart(u"U2VjcmV0"_s);
    ASSERT_TRUE(test::settled(*bloc));
    EXPECT_EQ(capture.lines(), QStringList({u"FINE PrintQueueBloc: PrintQueueBloc started"_s,
                                            u"FINE PrintQueueBloc: Event: {token: ***}"_s}));
}

} // namespace
} // namespace quirevo
