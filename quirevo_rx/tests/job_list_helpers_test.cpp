/*
 * Drives the small blocs behind the job list (selection, list mode, refresh polling and scan
 * heartbeat) and checks which states they publish and when. Each test makes a unit, attaches a
 * StateRecorder before the first call, calls the unit's on... methods and compares the recorded
 * states. The timed tests move a FakeClock by hand, so no real seconds pass. Calls are handled
 * asynchronously, so a test waits with waitFor or settle before it looks at the states; after
 * settle, a missing state proves that nothing was published.
 */
#include <QTest>

#include <gtest/gtest.h>

#include "blocs/joblist_mode_bloc.h"
#include "blocs/refreshing_bloc.h"
#include "blocs/scan_bloc.h"
#include "blocs/selection_bloc.h"
#include "eventually.h"
#include "fake_clock.h"
#include "log_capture.h"
#include "state_recorder.h"

namespace quirevo {
namespace {

using namespace std::chrono_literals;
using namespace Qt::StringLiterals;
using test::FakeClock;

// Lets the unit finish what it was given; nothing more can arrive from it afterwards.
template <typename Unit>
void settle(const Unit& unit) {
    EXPECT_TRUE(test::settled(unit));
}

TEST(SelectionBloc, ToggleRemovesAndAppendsAtTheEnd) {
    auto bloc = makeUnit<SelectionBloc>();
    test::StateRecorder<SelectionBloc> seen(*bloc);
    // Traced: 3 gives {3}, 5 gives {3, 5}, the second 3 removes it and leaves {5}, 7 gives {5, 7},
    // and the last 3 comes back at the end as {5, 7, 3}. That makes five states, with {5} at index
    // 2.
    for (qint64 id : {3, 5, 3, 7, 3}) {
        bloc->onToggleItem(id);
    }
    ASSERT_TRUE(seen.waitFor(5));
    EXPECT_EQ(seen.states.back()->items, (QList<qint64>{5, 7, 3}));
    EXPECT_EQ(seen.states[2]->items, (QList<qint64>{5})) << "each state keeps its own list";
}

TEST(SelectionBloc, ClearOnAnEmptySelectionStillPublishes) {
    auto bloc = makeUnit<SelectionBloc>();
    test::StateRecorder<SelectionBloc> seen(*bloc);
    bloc->onClear();
    // The second clear changes nothing in the list but must publish as well, so two states are
    // awaited rather than one.
    bloc->onClear();
    ASSERT_TRUE(seen.waitFor(2));
    EXPECT_TRUE(seen.states[1]->items.isEmpty());
}

TEST(JoblistModeBloc, SwitchToTheCurrentModePublishesNothing) {
    auto bloc = makeUnit<JoblistModeBloc>();
    test::StateRecorder<JoblistModeBloc> seen(*bloc);
    // No state comes from this call, so print is the mode the bloc starts in. Of the four
    // switches, the first and the repeated scan are dropped, which leaves scan and copy.
    bloc->onSwitch(JoblistMode::print);
    bloc->onSwitch(JoblistMode::scan);
    bloc->onSwitch(JoblistMode::scan);
    bloc->onSwitch(JoblistMode::copy);
    ASSERT_TRUE(seen.waitFor(2));
    EXPECT_EQ(seen.states, (std::vector<JoblistMode>{JoblistMode::scan, JoblistMode::copy}));
    EXPECT_EQ(SwitchMode{JoblistMode::copy}.toString(), u"[SwitchMode JoblistMode.copy]"_s);
}

class RefreshingBlocTest : public ::testing::Test {
protected:
    QList<DispatcherTask> pending() {
        DispatcherTask task;
        task.filename = u"brief.pdf"_s;
        task.uid = u"u-1"_s;
        return {task};
    }
    // The clock goes first, because a due timer merely queues work for the bloc; settling
    // afterwards lets that work publish its state before the test counts.
    void tick() {
        clock.advance(1s);
        settle(*bloc);
    }

    // Declaration order matters: the bloc is built on the clock and the recorder on the bloc, and
    // members are destroyed in reverse, so the clock outlives both.
    FakeClock clock;
    UnitPtr<RefreshingBloc> bloc = makeUnit<RefreshingBloc>(clock);
    test::StateRecorder<RefreshingBloc> seen{*bloc};
};

TEST_F(RefreshingBlocTest, PendingUploadsPollEverySecondUntilTheQueueIsEmpty) {
    bloc->onAddUploads(pending());
    settle(*bloc);
    EXPECT_TRUE(seen.states.empty()) << "starting the poll publishes nothing";
    tick();
    tick();
    ASSERT_EQ(seen.states.size(), 2u);
    EXPECT_TRUE(seen.states[0]->isRefreshing && seen.states[0]->refreshJobs && seen.states[0]->refreshUploads);
    // Compares the state handles, not their fields. A poll that published one shared state again
    // would fail here.
    EXPECT_NE(seen.states[0], seen.states[1]) << "equal fields, still a new state each tick";

    bloc->onAddUploads({});
    settle(*bloc);
    ASSERT_EQ(seen.states.size(), 3u);
    EXPECT_TRUE(seen.states[2]->isIdle);
    // One more second after the idle state: a timer still running would add a fourth state.
    tick();
    EXPECT_EQ(seen.states.size(), 3u) << "the poll has stopped";
}

TEST_F(RefreshingBlocTest, ForcedPollIgnoresAnEmptyQueueUntilUnforced) {
    test::LogCapture capture;
    bloc->onEnableForce();
    bloc->onEnableForce();
    bloc->onAddUploads({});
    settle(*bloc);
    EXPECT_TRUE(seen.states.empty());
    // The two enables and the empty upload list together log this once, so a repeated start keeps
    // the running timer instead of adding another.
    EXPECT_EQ(capture.messages(u"RefreshingBloc"_s).filter(u"timer already running"_s).size(), 1);
    tick();
    ASSERT_EQ(seen.states.size(), 1u);
    EXPECT_TRUE(seen.states[0]->refreshJobs) << "forced without uploads still fetches the jobs";

    bloc->onAddUploads(pending());
    // Adding uploads to a poll already running publishes nothing, so the one new state that
    // follows is the idle state from this call.
    bloc->onDisableForce();
    settle(*bloc);
    ASSERT_EQ(seen.states.size(), 2u);
    EXPECT_TRUE(seen.states[1]->isIdle) << "unforcing stops even with uploads pending";
    tick();
    EXPECT_EQ(seen.states.size(), 2u);

    bloc->onAddUploads(pending());
    settle(*bloc);
    tick();
    EXPECT_EQ(seen.states.size(), 3u) << "new uploads start it again";
}

TEST_F(RefreshingBlocTest, QueuedTriggerAfterTheLastUploadAsksForUploadsOnly) {
    bloc->onAddUploads(pending());
    settle(*bloc);
    clock.advance(1s);      // the tick queues a Trigger…
    bloc->onAddUploads({}); // …and the queue empties behind it
    settle(*bloc);
    ASSERT_EQ(seen.states.size(), 2u);
    EXPECT_TRUE(seen.states[0]->isRefreshing);
    EXPECT_TRUE(seen.states[0]->refreshJobs) << "the trigger was handled before the empty list";
    EXPECT_TRUE(seen.states[1]->isIdle);
}

TEST_F(RefreshingBlocTest, ClosingStopsTheTimer) {
    bloc->onEnableForce();
    settle(*bloc);
    bloc->close();
    // The close comes before a full second has passed, so the first tick would already be due
    // here; the recorder must stay empty.
    tick();
    EXPECT_TRUE(seen.states.empty());
}

TEST(ScanBloc, BeatsEveryFiftySecondsWithANewStateEachTime) {
    FakeClock clock;
    auto bloc = makeUnit<ScanBloc>(clock);
    test::StateRecorder<ScanBloc> seen(*bloc);
    bloc->onStart();
    // A second start must not add a second heartbeat. With two of them running, the 100 seconds
    // below would give four states instead of two.
    bloc->onStart();
    settle(*bloc);
    // Stops one second short of the interval. The later steps reach 50 and 100 seconds, so exactly
    // two beats are due before the cancel.
    clock.advance(49s);
    settle(*bloc);
    EXPECT_TRUE(seen.states.empty()) << "the first beat comes after 50 seconds";
    clock.advance(1s);
    settle(*bloc);
    clock.advance(50s);
    settle(*bloc);
    ASSERT_EQ(seen.states.size(), 2u);
    EXPECT_TRUE(seen.states[1]->isActive && seen.states[1]->isBeating);
    bloc->onCancel();
    settle(*bloc);
    // A full interval after the cancel. The third state is the idle one published by onCancel, and
    // a surviving timer would make it four.
    clock.advance(50s);
    settle(*bloc);
    ASSERT_EQ(seen.states.size(), 3u);
    EXPECT_FALSE(seen.states[2]->isActive || seen.states[2]->isBeating);
}

TEST(ScanBloc, CancelWithoutAHeartbeatPublishesIdle) {
    // Set up before the bloc exists, so that the line logged during the cancel is caught.
    test::LogCapture capture;
    FakeClock clock;
    auto bloc = makeUnit<ScanBloc>(clock);
    test::StateRecorder<ScanBloc> seen(*bloc);
    bloc->onCancel();
    ASSERT_TRUE(seen.waitFor(1));
    EXPECT_FALSE(seen.states[0]->isBeating);
    EXPECT_TRUE(capture.contains(u"FINER ScanBloc: cancelling heartbeat"_s));
}

} // namespace
} // namespace quirevo
