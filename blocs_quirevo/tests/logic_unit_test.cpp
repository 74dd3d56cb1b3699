#include <QCoreApplication>
#include <QTest>
#include <variant>

#include <gtest/gtest.h>
#include <qcoro/qcorotimer.h>

#include "case_name.h"
#include "common/common_state.h"
#include "common/logic_unit.h"
#include "eventually.h"
#include "log_capture.h"

namespace quirevo {
namespace {

using test::PrintTo;

using namespace std::chrono_literals;
using namespace Qt::StringLiterals;

// The state type of NumberUnit: its init, busy, result and exception factories come from
// StandardStates, with an int as the value of a result.
struct Numbers final : StandardStates<Numbers, int> {};

// Each event names what the handler does, so one small unit covers every path of the base.
struct Count {
    int value;
};
struct Republish {}; // publishes the very same state object twice
struct Fail {};      // busy, then an error that is not an ApiException
struct Refuse {};    // busy, then an ApiException
struct Slow {
    int value;
};               // busy, waits, then a result
struct Fetch {}; // a refresh: only fetches again
using NumberEvent = std::variant<Count, Republish, Fail, Refuse, Slow, Fetch>;

class NumberUnit final : public LogicUnit<NumberEvent, Numbers::Ptr> {
public:
    NumberUnit()
        : LogicUnit(u"NumberUnit"_s, Numbers::init()) {}

    // Makes add() reachable for the tests. It only queues, so handle() has not started when this
    // call returns.
    void send(NumberEvent e) { add(std::move(e)); }

    // Written by the handler itself, so a test can see how far handling got even when no state was
    // published.
    std::vector<QString> trace;
    // The two flags are read when the hook runs, not when the event is built. The event hook runs
    // inside send(), the transition hook during a publish in the handler, so a test must keep the
    // second flag set until the handler has run.
    bool throwInEventHook = false;
    bool throwInTransitionHook = false;
    int errors = 0;

protected:
    QCoro::Task<> handle(NumberEvent event) override {
        if (auto* c = std::get_if<Count>(&event)) {
            trace.push_back(u"start %1"_s.arg(c->value));
            co_await QCoro::sleepFor(1ms);
            publish(Numbers::result(std::make_shared<int>(c->value)));
            trace.push_back(u"end %1"_s.arg(c->value));
        } else if (std::holds_alternative<Republish>(event)) {
            auto same = Numbers::result(std::make_shared<int>(7));
            publish(same);
            publish(same);
        } else if (std::holds_alternative<Fail>(event)) {
            publish(Numbers::busy());
            co_await QCoro::sleepFor(1ms);
            throw std::runtime_error("connection reset");
        } else if (std::holds_alternative<Refuse>(event)) {
            publish(Numbers::busy());
            try {
                co_await QCoro::sleepFor(1ms);
                throw ApiException(404, u"status code other than 200 received"_s);
            } catch (const ApiException& e) {
                publish(Numbers::exception(e));
            }
        } else if (auto* s = std::get_if<Slow>(&event)) {
            publish(Numbers::busy());
            co_await QCoro::sleepFor(50ms);
            trace.push_back(u"slow done"_s);
            publish(Numbers::result(std::make_shared<int>(s->value)));
        } else if (std::holds_alternative<Fetch>(event)) {
            trace.push_back(u"fetch"_s);
            co_await QCoro::sleepFor(1ms);
        }
    }
    bool isRefresh(const NumberEvent& event) const override { return std::holds_alternative<Fetch>(event); }

    void onEvent(const NumberEvent&) override {
        if (throwInEventHook) {
            throw std::runtime_error("event hook");
        }
    }
    void onTransition(const Numbers::Ptr&, const NumberEvent&, const Numbers::Ptr&) override {
        if (throwInTransitionHook) {
            throw std::runtime_error("transition hook");
        }
    }
    void onError(const QString&, const QString&) override { ++errors; }
    void onStartOver() override { trace.push_back(u"forget"_s); }

private:
    // A private destructor rules out units on the stack and a plain delete from outside. The tests
    // hold them through the pointer that makeUnit() returns.
    ~NumberUnit() override = default;
};

// What a listener saw, as short labels.
QString label(const Numbers::Ptr& s) {
    if (s->isBusy) {
        return u"busy"_s;
    }
    if (s->isException) {
        // An error that is no ApiException shows up here as status 0, so the label tells the two
        // kinds apart.
        return u"exception %1"_s.arg(s->error->statusCode());
    }
    if (s->isResult) {
        return u"result %1"_s.arg(*s->value);
    }
    return u"init"_s;
}

// Collects the labels of the delivered states. The subscription is bound to the context member and
// its callback captures this, so the recorder has to stay where it is while it listens.
struct Recorder {
    QObject context;
    QStringList seen;
    void attach(NumberUnit& unit) {
        unit.listen(&context, [this](const Numbers::Ptr& s) { seen.append(label(s)); });
    }
};

// Runs the event loop until the condition holds, for at most two seconds, and returns false on a
// timeout. Coroutines and queued deliveries only make progress while such a loop runs.
bool waitFor(const std::function<bool()>& done) {
    return QTest::qWaitFor(done, 2000);
}

TEST(LogicUnit, HandlesQueuedEventsOneAfterAnotherInOrder) {
    auto unit = makeUnit<NumberUnit>();
    Recorder recorder;
    recorder.attach(*unit);
    unit->send(Count{1});
    unit->send(Count{2});
    EXPECT_TRUE(unit->trace.empty()) << "handling must not start inside the queueing call";
    // Waiting for the second delivery is enough for the trace too: the handler writes its end mark
    // straight after publishing, before the loop gets to deliver the state.
    ASSERT_TRUE(waitFor([&] { return recorder.seen.size() == 2; }));
    EXPECT_EQ(unit->trace, (std::vector<QString>{u"start 1"_s, u"end 1"_s, u"start 2"_s, u"end 2"_s}));
    EXPECT_EQ(recorder.seen, QStringList({u"result 1"_s, u"result 2"_s}));
}

// A slow line: polls pile up behind a slow event. One waiting refresh is enough, and what the
// user did goes before it.
TEST(LogicUnit, RefreshesWaitingAreMergedAndTheUsersEventsGoFirst) {
    auto unit = makeUnit<NumberUnit>();
    unit->send(Slow{1});
    ASSERT_TRUE(waitFor([&] { return unit->state()->isBusy; }));
    for (int i = 0; i < 5; ++i) {
        unit->send(Fetch{});
    }
    unit->send(Count{2});
    unit->send(Fetch{});
    unit->send(Count{3});
    ASSERT_TRUE(test::settled(*unit));
    EXPECT_EQ(unit->trace,
              (std::vector<QString>{u"slow done"_s, u"start 2"_s, u"end 2"_s, u"start 3"_s, u"end 3"_s, u"fetch"_s}));
    unit->send(Fetch{});
    ASSERT_TRUE(test::settled(*unit));
    EXPECT_EQ(unit->trace.back(), u"fetch"_s) << "a refresh asked for afterwards is a new one";
    EXPECT_EQ(unit->trace.size(), 7u);
}

// A new login: what the unit was doing for the one before publishes nothing more, what was
// queued goes, and the listeners hear the initial state at once.
TEST(LogicUnit, StartingOverCutsOffTheRunningHandlerAndDropsTheQueue) {
    auto unit = makeUnit<NumberUnit>();
    Recorder recorder;
    recorder.attach(*unit);
    unit->send(Slow{1});
    ASSERT_TRUE(waitFor([&] { return unit->state()->isBusy; }));
    unit->send(Count{2});
    unit->startOver();
    EXPECT_TRUE(unit->state()->isInit) << "at once, before any screen reads it";
    unit->send(Count{3});
    ASSERT_TRUE(test::settled(*unit));
    EXPECT_EQ(recorder.seen, QStringList({u"busy"_s, u"init"_s, u"result 3"_s}));
    // Forgotten again once the cut-off handler ended, whatever it changed after its answer.
    EXPECT_EQ(unit->trace, (std::vector<QString>{u"forget"_s, u"slow done"_s, u"forget"_s, u"start 3"_s, u"end 3"_s}));

    unit->startOver();
    ASSERT_TRUE(test::settled(*unit));
    EXPECT_EQ(recorder.seen.last(), u"init"_s);
    unit->startOver();
    ASSERT_TRUE(test::settled(*unit));
    EXPECT_EQ(recorder.seen.size(), 4) << "the initial state once";
}

TEST(LogicUnit, CurrentStateChangesAtOnceWhileListenersHearLater) {
    auto unit = makeUnit<NumberUnit>();
    Recorder recorder;
    recorder.attach(*unit);
    unit->send(Republish{});
    ASSERT_TRUE(waitFor([&] { return unit->state()->isResult; }));
    EXPECT_TRUE(recorder.seen.isEmpty()) << "delivery is queued on the event loop";
    EXPECT_FALSE(unit->isIdle()) << "idle only once the listeners have it";
    ASSERT_TRUE(waitFor([&] { return !recorder.seen.isEmpty(); }));
    // One more round of the event loop gives a wrongly repeated delivery the chance to show up
    // before the list is compared.
    QCoreApplication::processEvents();
    EXPECT_EQ(recorder.seen, QStringList{u"result 7"_s}) << "the same state object is published once";
}

TEST(LogicUnit, NextEventRunsAfterAnUnexpectedErrorAndBusyDoesNotStick) {
    auto unit = makeUnit<NumberUnit>();
    Recorder recorder;
    recorder.attach(*unit);
    unit->send(Fail{});
    // Queued before the failing event has run, so it also shows that the queue goes on after an
    // error.
    unit->send(Count{3});
    ASSERT_TRUE(waitFor([&] { return recorder.seen.size() == 3; }));
    EXPECT_EQ(recorder.seen, QStringList({u"busy"_s, u"exception 0"_s, u"result 3"_s}));
    EXPECT_EQ(unit->errors, 1);
}

// An event's unexpected error (offline, a damaged answer) goes to the unit's own error hook,
// not to the program's crash reports: a poll every second while offline would file one each time.
TEST(LogicUnit, UnexpectedErrorOfAnEventStaysWithTheUnitsErrorHook) {
    QStringList reported;
    setErrorReporter([&](const QString& source, const QString& error, const QString&) {
        reported.append(source + u": "_s + error);
    });
    auto unit = makeUnit<NumberUnit>();
    for (int i = 0; i < 3; ++i) {
        unit->send(Fail{});
    }
    // Its result can only come after the three failures, as events are handled in order, so
    // waiting for a result state covers them all.
    unit->send(Count{1});
    // An EXPECT on purpose: an ASSERT would leave the test early with the reporter still
    // installed, and that reporter refers to a local list.
    EXPECT_TRUE(waitFor([&] { return unit->state()->isResult; }));
    setErrorReporter(nullptr);
    EXPECT_EQ(unit->errors, 3);
    EXPECT_EQ(reported, QStringList());
}

TEST(LogicUnit, ApiExceptionBecomesTheExceptionState) {
    auto unit = makeUnit<NumberUnit>();
    Recorder recorder;
    recorder.attach(*unit);
    unit->send(Refuse{});
    ASSERT_TRUE(waitFor([&] { return recorder.seen.size() == 2; }));
    EXPECT_EQ(recorder.seen, QStringList({u"busy"_s, u"exception 404"_s}));
    EXPECT_EQ(unit->state()->error->toString(), u"status code other than 200 received (404)"_s);
    EXPECT_EQ(unit->errors, 0);
}

TEST(LogicUnit, LateListenerDoesNotReceiveEarlierPublications) {
    auto unit = makeUnit<NumberUnit>();
    unit->send(Count{1});
    ASSERT_TRUE(waitFor([&] { return unit->state()->isResult; }));
    Recorder late; // subscribes after the publication but before its delivery
    late.attach(*unit);
    // Lets the pending delivery pass first, so an empty list means the state was not sent to this
    // listener rather than not yet.
    ASSERT_TRUE(test::settled(*unit));
    EXPECT_TRUE(late.seen.isEmpty());
    EXPECT_EQ(*unit->state()->value, 1);
}

TEST(LogicUnit, ListenerEndsWithItsContext) {
    auto unit = makeUnit<NumberUnit>();
    QStringList seen;
    {
        // Destroyed before the event loop runs again. The event is only queued by then, so its
        // state is published when the context is already gone.
        QObject context;
        unit->listen(&context, [&](const Numbers::Ptr& s) { seen.append(label(s)); });
        unit->send(Count{1});
    }
    ASSERT_TRUE(test::settled(*unit));
    EXPECT_TRUE(seen.isEmpty());
}

TEST(LogicUnit, ClosedUnitTakesNoEventsAndPublishesNothingMore) {
    auto unit = makeUnit<NumberUnit>();
    Recorder recorder;
    recorder.attach(*unit);
    unit->send(Slow{5});
    // Looks at the unit's state and not at the recorder: the unit is then closed before the queued
    // busy state is delivered, which is why the recorder stays empty.
    ASSERT_TRUE(waitFor([&] { return unit->state()->isBusy; }));
    unit->close();
    unit->send(Count{9});
    ASSERT_TRUE(waitFor([&] { return !unit->trace.empty(); })) << "the running handler still finishes its call";
    ASSERT_TRUE(test::settled(*unit));
    EXPECT_TRUE(unit->state()->isBusy) << "nothing is published after closing";
    EXPECT_TRUE(recorder.seen.isEmpty());
    // No start mark for 9 appears, so the event sent after closing never reached the handler.
    EXPECT_EQ(unit->trace, std::vector<QString>{u"slow done"_s});
}

TEST(LogicUnit, DisposedUnitLivesUntilItsHandlerEnds) {
    auto owner = makeUnit<NumberUnit>();
    // A QPointer becomes null when its object is destroyed, which lets the test watch the unit's
    // life without owning it.
    QPointer<NumberUnit> unit = owner.get();
    unit->send(Slow{5});
    ASSERT_TRUE(waitFor([&] { return unit->state()->isBusy; }));
    owner.reset();
    // Carries out pending deleteLater() calls at once, so a unit scheduled for deletion too early
    // would already be gone at the next check.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(unit.isNull()) << "deleting it now would pull the frame from under the handler";
    EXPECT_TRUE(waitFor([&] { return unit.isNull(); }));
}

// Uses a plain text state that starts as "de". The first "de" is delivered although it equals the
// initial state, the second equals the last publication and is dropped, and "en" is delivered,
// which makes two.
TEST(LogicUnit, FirstPublicationIsDeliveredEvenWhenEqualToTheInitialState) {
    struct Word {
        QString word;
    };
    class WordUnit final : public LogicUnit<Word, QString> {
    public:
        WordUnit()
            : LogicUnit(u"WordUnit"_s, u"de"_s) {}
        void say(QString w) { add(Word{std::move(w)}); }

    protected:
        QCoro::Task<> handle(Word e) override {
            publish(e.word);
            co_return;
        }

    private:
        ~WordUnit() override = default;
    };
    auto unit = makeUnit<WordUnit>();
    QObject context;
    QStringList seen;
    unit->listen(&context, [&](const QString& s) { seen.append(s); });
    unit->say(u"de"_s);
    unit->say(u"de"_s);
    unit->say(u"en"_s);
    ASSERT_TRUE(waitFor([&] { return seen.size() == 2; }));
    ASSERT_TRUE(test::settled(*unit));
    EXPECT_EQ(seen, QStringList({u"de"_s, u"en"_s})) << "a text state equal by value is published once";
}

TEST(LogicUnit, FailingHooksDropTheEventOrTheStateOnly) {
    auto unit = makeUnit<NumberUnit>();
    Recorder recorder;
    recorder.attach(*unit);
    unit->throwInEventHook = true;
    unit->send(Count{1});
    // Can be cleared right after send(), because the event hook has already thrown inside that
    // call.
    unit->throwInEventHook = false;
    unit->throwInTransitionHook = true;
    unit->send(Count{2});
    // Two marks, the start and end of 2, show that the handler runs on past a publish whose
    // transition hook threw.
    ASSERT_TRUE(waitFor([&] { return unit->trace.size() == 2; }));
    unit->throwInTransitionHook = false;
    unit->send(Count{3});
    ASSERT_TRUE(waitFor([&] { return recorder.seen.size() == 1; }));
    EXPECT_EQ(recorder.seen, QStringList{u"result 3"_s});
    EXPECT_EQ(unit->errors, 2);
    EXPECT_EQ(unit->trace.front(), u"start 2"_s) << "an event refused by the event hook never runs";
}

// Words as events and states, to see the lines that the base writes for a unit.
class WordLog final : public LogicUnit<QString, QString> {
public:
    explicit WordLog(UnitLog lines)
        : LogicUnit(u"WordLog"_s, u"de"_s, lines) {}
    void say(QString word) { add(std::move(word)); }

protected:
    QCoro::Task<> handle(QString word) override {
        // Changes the word, so "en" as an event and "en!" as the resulting state can be told apart
        // in the log lines.
        publish(word + u'!');
        co_return;
    }

private:
    ~WordLog() override = default;
};

struct LinesCase {
    const char* name;
    UnitLog lines;
    QStringList expected;
    // Number of lines present right after say(), before the event loop has run: 1 when the event
    // is logged on queueing, 0 when it is logged on handling.
    qsizetype writtenWhenQueued;
};

class UnitLogLines : public ::testing::TestWithParam<LinesCase> {};

TEST_P(UnitLogLines, AreWrittenByTheBaseAtTheirLevelAndMoment) {
    const LinesCase& c = GetParam();
    test::LogCapture capture;
    auto unit = makeUnit<WordLog>(c.lines);
    unit->say(u"en"_s);
    EXPECT_EQ(capture.lines().size(), c.writtenWhenQueued);
    ASSERT_TRUE(test::settled(*unit));
    EXPECT_EQ(capture.lines(), c.expected);
}

// Fields left out keep their defaults: a line without a given level comes out as FINE, and an
// empty UnitLog writes nothing at all.
INSTANTIATE_TEST_SUITE_P(
    Cases, UnitLogLines,
    ::testing::Values(LinesCase{"EventAndState",
                                {.event = UnitLog::Event::Prefixed, .transition = UnitLog::Transition::State},
                                {u"FINE WordLog: Event: en"_s, u"FINE WordLog: State: en!"_s},
                                0},
                      LinesCase{"EventTextAndTransitionFromTo",
                                {.event = UnitLog::Event::Text,
                                 .eventLevel = LogLevel::Finer,
                                 .transition = UnitLog::Transition::FromTo,
                                 .transitionLevel = LogLevel::Finer},
                                {u"FINER WordLog: en"_s, u"FINER WordLog: Transition from de to en!"_s},
                                0},
                      LinesCase{"EventWhenQueuedAndTransitionTo",
                                {.event = UnitLog::Event::PrefixedQueued, .transition = UnitLog::Transition::To},
                                {u"FINE WordLog: Event: en"_s, u"FINE WordLog: Transition to en!"_s},
                                1},
                      LinesCase{"EventInTheTransitionLine",
                                {.transition = UnitLog::Transition::EventAndState},
                                {u"FINE WordLog: Received event: en\nNext state: en!"_s},
                                0},
                      LinesCase{"None", {}, {}, 0}),
    test::CaseName());

} // namespace
} // namespace quirevo
