#include <QCoreApplication>
#include <QTest>

#include <gtest/gtest.h>

#include "blocs/camera_bloc.h"
#include "blocs/locale_bloc.h"
#include "blocs/theme_bloc.h"
#include "case_name.h"
#include "eventually.h"
#include "fake_db_store.h"
#include "fake_system_color_scheme.h"
#include "log_capture.h"
#include "orbel_theme/dark_theme.h"
#include "orbel_theme/orbel_theme.h"
#include "state_recorder.h"
#include "themes/copyshop_theme.h"
#include "themes/neutral_theme.h"

namespace quirevo {
namespace {

using test::PrintTo;

using namespace Qt::StringLiterals;
using test::FakeDBStore;
using Write = FakeDBStore::Write;

// Lets the unit finish what it was given; nothing more can arrive from it afterwards.
template <typename Unit>
void settle(const Unit& unit) {
    EXPECT_TRUE(test::settled(unit));
}

struct ThemeRestoreCase {
    const char* name;
    // Without a value no theme row is loaded at all, which is a different case from a row holding
    // an unknown text.
    std::optional<QString> stored;
    QuirevoTheme expected;
    // A function instead of a reference, so the table can be built without fetching the
    // definition; the test compares the address it returns.
    const ThemeDefinition& (*definition)();
    // An empty list also means that no state is expected, and it picks the branch that settles
    // instead of waiting.
    QList<Write> writes;
};

// GoogleTest finds this overload through the namespace of the row type, so it has to stay next to
// the type.
void PrintTo(const ThemeRestoreCase& row, std::ostream* os) {
    *os << row.name;
}

class ThemeRestore : public ::testing::TestWithParam<ThemeRestoreCase> {};

TEST_P(ThemeRestore, ChoosesTheStoredThemeAndStoresItAgain) {
    const auto& row = GetParam();
    test::LogCapture capture;
    // The unrelated row keeps the loaded settings from being empty, so the unit has to pick out
    // its own key even in the NoRow case.
    QMap<QString, QString> loaded{{u"camera_disabled"_s, u"false"_s}};
    if (row.stored) {
        loaded.insert(u"theme"_s, *row.stored);
    }
    FakeDBStore store(loaded);
    auto bloc = makeUnit<ThemeBloc>(store);
    test::StateRecorder<ThemeBloc> seen(*bloc);

    bloc->onStart();
    if (row.writes.isEmpty()) {
        // There is no state to wait for here, so the absence can be checked only once the unit has
        // finished.
        settle(*bloc);
        EXPECT_TRUE(seen.states.empty());
    } else {
        ASSERT_TRUE(seen.waitFor(1));
        // Restoring orbel publishes too, although the unit already starts with that theme.
        EXPECT_EQ(seen.states.size(), 1u);
    }
    EXPECT_EQ(store.writes(), row.writes);
    EXPECT_EQ(bloc->state()->id, row.expected);
    // Compares addresses: the state must refer to the one shared definition, not to an equal copy.
    EXPECT_EQ(&bloc->state()->theme, &row.definition());
    // Only the first two lines are compared, because a successful restore may log more after them.
    // A missing row is logged as "got theme null".
    EXPECT_EQ(
        capture.messages(u"ThemeBloc"_s).mid(0, 2),
        (QStringList{u"starting and loading theme from settings"_s, u"got theme "_s + row.stored.value_or(u"null"_s)}));
}

INSTANTIATE_TEST_SUITE_P(
    Stored, ThemeRestore,
    ::testing::Values(
        ThemeRestoreCase{"Orbel", u"orbel"_s, QuirevoTheme::orbel, orbelTheme, {{u"theme"_s, u"orbel"_s}}},
        ThemeRestoreCase{"Dark", u"dark"_s, QuirevoTheme::dark, darkTheme, {{u"theme"_s, u"dark"_s}}},
        ThemeRestoreCase{
            "Copyshop", u"copyshop"_s, QuirevoTheme::copyshop, copyshopTheme, {{u"theme"_s, u"copyshop"_s}}},
        ThemeRestoreCase{"BrixIsNeutral", u"brix"_s, QuirevoTheme::neutral, neutralTheme, {{u"theme"_s, u"brix"_s}}},
        ThemeRestoreCase{"NeutralByItsOwnNameIsUnknown", u"neutral"_s, QuirevoTheme::orbel, orbelTheme, {}},
        ThemeRestoreCase{"OtherCaseIsUnknown", u"Dark"_s, QuirevoTheme::orbel, orbelTheme, {}},
        ThemeRestoreCase{"NoRow", std::nullopt, QuirevoTheme::orbel, orbelTheme, {}},
        ThemeRestoreCase{"SystemWithoutADesktopPreference",
                         u"system"_s,
                         QuirevoTheme::orbel,
                         orbelTheme,
                         {{u"theme"_s, u"system"_s}}}),
    test::CaseName());

using Scheme = SystemColorScheme::Scheme;

struct SystemCase {
    const char* name;
    Scheme scheme;
    QuirevoTheme expected;
    const ThemeDefinition& (*definition)();
};

void PrintTo(const SystemCase& row, std::ostream* os) {
    *os << row.name;
}

class SystemTheme : public ::testing::TestWithParam<SystemCase> {};

TEST_P(SystemTheme, FollowsTheDesktopsPreferenceAndStoresSystem) {
    const auto& row = GetParam();
    FakeDBStore store;
    test::FakeSystemColorScheme desktop(row.scheme);
    auto bloc = makeUnit<ThemeBloc>(store, &desktop);
    test::StateRecorder<ThemeBloc> seen(*bloc);

    bloc->onSetSystemTheme();
    ASSERT_TRUE(seen.waitFor(1));
    EXPECT_TRUE(bloc->state()->followsSystem);
    EXPECT_EQ(bloc->state()->id, row.expected);
    EXPECT_EQ(&bloc->state()->theme, &row.definition());
    EXPECT_EQ(store.writes(), (QList<Write>{{u"theme"_s, u"system"_s}}));
}

INSTANTIATE_TEST_SUITE_P(Desktop, SystemTheme,
                         ::testing::Values(SystemCase{"Dark", Scheme::Dark, QuirevoTheme::dark, darkTheme},
                                           SystemCase{"Light", Scheme::Light, QuirevoTheme::orbel, orbelTheme},
                                           SystemCase{"NoPreference", Scheme::NoPreference, QuirevoTheme::orbel,
                                                      orbelTheme}),
                         test::CaseName());

TEST(ThemeBloc, WhileFollowingTheDesktopItsChangesArePublishedAndNotStored) {
    FakeDBStore store({{u"theme"_s, u"system"_s}});
    test::FakeSystemColorScheme desktop(Scheme::Light);
    auto bloc = makeUnit<ThemeBloc>(store, &desktop);
    test::StateRecorder<ThemeBloc> seen(*bloc);
    bloc->onStart();
    ASSERT_TRUE(seen.waitFor(1));
    EXPECT_EQ(bloc->state()->id, QuirevoTheme::orbel);

    desktop.set(Scheme::Dark);
    ASSERT_TRUE(seen.waitFor(2));
    EXPECT_EQ(bloc->state()->id, QuirevoTheme::dark);
    EXPECT_TRUE(bloc->state()->followsSystem);
    desktop.set(Scheme::NoPreference);
    ASSERT_TRUE(seen.waitFor(3));
    EXPECT_EQ(bloc->state()->id, QuirevoTheme::orbel);
    // Light after no preference is the same theme: nothing new to show.
    desktop.set(Scheme::Light);
    settle(*bloc);
    EXPECT_EQ(seen.states.size(), 3u);
    EXPECT_EQ(store.writes(), (QList<Write>{{u"theme"_s, u"system"_s}}));

    // A theme of its own ends the following.
    bloc->onSetCopyshopTheme();
    ASSERT_TRUE(seen.waitFor(4));
    desktop.set(Scheme::Dark);
    settle(*bloc);
    EXPECT_EQ(seen.states.size(), 4u);
    EXPECT_EQ(bloc->state()->id, QuirevoTheme::copyshop);
    EXPECT_FALSE(bloc->state()->followsSystem);
}

TEST(ThemeBloc, PublishesOnlyAfterTheWriteHasFinished) {
    FakeDBStore store;
    auto bloc = makeUnit<ThemeBloc>(store);
    test::StateRecorder<ThemeBloc> seen(*bloc);
    const ThemeState::Ptr initial = bloc->state();

    // Must come before the event, or the write could finish before the checks below.
    store.holdWrites();
    bloc->onSetDarkTheme();
    // Proves that the event has got as far as the store. Without this wait the next checks would
    // pass simply because the unit had not started yet.
    ASSERT_TRUE(QTest::qWaitFor([&] { return store.waitingWrites() == 1; }, 2000));
    QCoreApplication::processEvents(); // whatever was queued has run
    EXPECT_EQ(bloc->state(), initial) << "nothing published while the write is open";
    EXPECT_TRUE(seen.states.empty());

    store.release();
    ASSERT_TRUE(seen.waitFor(1));
    EXPECT_EQ(bloc->state()->id, QuirevoTheme::dark);
    EXPECT_EQ(store.rows().value(u"theme"_s), u"dark"_s);
}

// Guards against a shortcut for an unchanged theme: two identical choices give two writes and two
// states.
TEST(ThemeBloc, ChoosingTheCurrentThemeStillStoresAndPublishes) {
    FakeDBStore store;
    auto bloc = makeUnit<ThemeBloc>(store);
    test::StateRecorder<ThemeBloc> seen(*bloc);
    const ThemeState::Ptr initial = bloc->state();

    bloc->onSetOrbelTheme();
    bloc->onSetOrbelTheme();
    ASSERT_TRUE(seen.waitFor(2));
    // State pointers are compared by identity, so two states with the same id still count as
    // different.
    EXPECT_NE(seen.states[0], initial);
    EXPECT_NE(seen.states[0], seen.states[1]);
    for (const auto& state : seen.states) {
        EXPECT_EQ(state->id, QuirevoTheme::orbel);
        EXPECT_EQ(&state->theme, &orbelTheme()) << "the definition is shared, not rebuilt";
    }
    EXPECT_EQ(store.writes(), (QList<Write>{{u"theme"_s, u"orbel"_s}, {u"theme"_s, u"orbel"_s}}));
}

TEST(ThemeBloc, FailedWriteKeepsTheThemeAndTheNextChoiceWorks) {
    test::LogCapture capture;
    FakeDBStore store;
    auto bloc = makeUnit<ThemeBloc>(store);
    test::StateRecorder<ThemeBloc> seen(*bloc);
    const ThemeState::Ptr initial = bloc->state();

    store.failWrites(u"disk I/O error"_s);
    bloc->onSetDarkTheme();
    settle(*bloc);
    EXPECT_TRUE(seen.states.empty());
    EXPECT_EQ(bloc->state(), initial);
    // Looks for transitions alone, since the event itself may be logged even when its write fails.
    EXPECT_TRUE(capture.messages(u"ThemeBloc"_s).filter(u"Transition"_s).isEmpty());

    // Ends the failure, so the next choice shows that the unit still handles events after an
    // error.
    store.failWrites(std::nullopt);
    bloc->onSetCopyshopTheme();
    ASSERT_TRUE(seen.waitFor(1));
    EXPECT_EQ(bloc->state()->id, QuirevoTheme::copyshop);
    // The failed dark write is not in the list; only the copyshop write got through.
    EXPECT_EQ(store.writes(), (QList<Write>{{u"theme"_s, u"copyshop"_s}}));
}

TEST(ThemeBloc, QuickChoicesAreStoredAndLoggedInOrder) {
    test::LogCapture capture;
    FakeDBStore store;
    auto bloc = makeUnit<ThemeBloc>(store);
    test::StateRecorder<ThemeBloc> seen(*bloc);

    // Both events are given without waiting in between, so the second arrives while the first may
    // still be writing.
    bloc->onSetDarkTheme();
    bloc->onSetNeutralTheme();
    ASSERT_TRUE(seen.waitFor(2));
    EXPECT_EQ(seen.states[0]->id, QuirevoTheme::dark);
    EXPECT_EQ(seen.states[1]->id, QuirevoTheme::neutral);
    EXPECT_EQ(store.writes(), (QList<Write>{{u"theme"_s, u"dark"_s}, {u"theme"_s, u"brix"_s}}));
    // The second event is logged after the first transition, which shows that the events are
    // handled one after the other and do not overlap.
    EXPECT_EQ(capture.messages(u"ThemeBloc"_s),
              (QStringList{
                  u"Event: [ActivateDarkTheme]"_s,
                  u"Transition to {theme: ThemeDefinition(Orbel Dunkel, dark), id: QuirevoTheme.dark}"_s,
                  u"Event: [ActivateNeutralTheme]"_s,
                  u"Transition to {theme: ThemeDefinition(Orbel Alternativ, light), id: QuirevoTheme.neutral}"_s,
              }));
    // This search also covers the level and the logger name, which the texts from messages() do
    // not carry.
    EXPECT_TRUE(capture.contains(u"FINE ThemeBloc: Transition to"_s));
}

TEST(QuirevoTheme, TextFormsNameTheMember) {
    EXPECT_EQ(toString(QuirevoTheme::orbel), u"QuirevoTheme.orbel"_s);
    EXPECT_EQ(toString(QuirevoTheme::dark), u"QuirevoTheme.dark"_s);
    EXPECT_EQ(toString(QuirevoTheme::neutral), u"QuirevoTheme.neutral"_s);
    EXPECT_EQ(toString(QuirevoTheme::copyshop), u"QuirevoTheme.copyshop"_s);
    EXPECT_EQ(ThemeState::copyshopTheme(copyshopTheme())->toString(),
              u"{theme: ThemeDefinition(Dadevavarad, light), id: QuirevoTheme.copyshop}"_s);
}

struct CameraRestoreCase {
    const char* name;
    std::optional<QString> stored;
    bool disabled;
};

void PrintTo(const CameraRestoreCase& row, std::ostream* os) {
    *os << row.name;
}

class CameraRestore : public ::testing::TestWithParam<CameraRestoreCase> {};

// In contrast to the theme, a restore here always publishes and writes, even without a row. A
// stored "TRUE" or "1" therefore counts as enabled and is replaced by "false" in the store.
TEST_P(CameraRestore, DisablesOnlyForExactlyTrueAndStoresTheChoice) {
    const auto& row = GetParam();
    QMap<QString, QString> loaded{{u"theme"_s, u"orbel"_s}};
    if (row.stored) {
        loaded.insert(u"camera_disabled"_s, *row.stored);
    }
    FakeDBStore store(loaded);
    auto bloc = makeUnit<CameraBloc>(store);
    test::StateRecorder<CameraBloc> seen(*bloc);

    bloc->onStart();
    ASSERT_TRUE(seen.waitFor(1));
    EXPECT_EQ(seen.states.size(), 1u) << "the first state is published even when equal to the initial one";
    EXPECT_EQ(bloc->state()->cameraDisabled, row.disabled);
    EXPECT_EQ(store.writes(), (QList<Write>{{u"camera_disabled"_s, row.disabled ? u"true"_s : u"false"_s}}));
}

INSTANTIATE_TEST_SUITE_P(Stored, CameraRestore,
                         ::testing::Values(CameraRestoreCase{"True", u"true"_s, true},
                                           CameraRestoreCase{"UpperCaseTrue", u"TRUE"_s, false},
                                           CameraRestoreCase{"One", u"1"_s, false},
                                           CameraRestoreCase{"False", u"false"_s, false},
                                           CameraRestoreCase{"NoRow", std::nullopt, false}),
                         test::CaseName());

TEST(CameraBloc, EveryChoiceIsANewStateWrittenFirstAndLogged) {
    test::LogCapture capture;
    FakeDBStore store;
    auto bloc = makeUnit<CameraBloc>(store);
    test::StateRecorder<CameraBloc> seen(*bloc);

    bloc->onDisable();
    bloc->onEnable();
    bloc->onEnable();
    ASSERT_TRUE(seen.waitFor(3));
    EXPECT_TRUE(seen.states[0]->cameraDisabled);
    EXPECT_FALSE(seen.states[1]->cameraDisabled);
    // The second enable changes nothing in the value but still gives a state object of its own.
    EXPECT_NE(seen.states[1], seen.states[2]);
    EXPECT_EQ(store.writes(), (QList<Write>{{u"camera_disabled"_s, u"true"_s},
                                            {u"camera_disabled"_s, u"false"_s},
                                            {u"camera_disabled"_s, u"false"_s}}));
    const QStringList lines = capture.messages(u"CameraBloc"_s);
    // Has to stop the test, because the next lines index into the list.
    ASSERT_GE(lines.size(), 2);
    EXPECT_EQ(lines[0], u"Event: [DisableCamera]"_s);
    // The old state in this line also shows that the camera starts out enabled.
    EXPECT_EQ(lines[1],
              u"Transition from CameraState: {camera_disabled: false} to CameraState: {camera_disabled: true}"_s);
}

TEST(CameraBloc, FailedWritePublishesNothing) {
    FakeDBStore store;
    auto bloc = makeUnit<CameraBloc>(store);
    test::StateRecorder<CameraBloc> seen(*bloc);
    const CameraState::Ptr initial = bloc->state();

    store.failWrites(u"read-only database"_s);
    bloc->onDisable();
    // A failed write gives no state to wait for, so settling is what makes the empty recorder
    // meaningful.
    settle(*bloc);
    EXPECT_TRUE(seen.states.empty());
    EXPECT_EQ(bloc->state(), initial);
    EXPECT_FALSE(bloc->state()->cameraDisabled);
}

TEST(CameraState, TextFormNamesTheSetting) {
    EXPECT_EQ(CameraState::disabled()->toString(), u"CameraState: {camera_disabled: true}"_s);
    EXPECT_EQ(CameraState::enabled()->toString(), u"CameraState: {camera_disabled: false}"_s);
}

TEST(LocaleBloc, IgnoresUnknownAndCurrentCodesWithoutATransition) {
    test::LogCapture capture;
    auto bloc = makeUnit<LocaleBloc>(QStringList{u"en"_s, u"de"_s});
    test::StateRecorder<LocaleBloc> seen(*bloc);
    // The start value is "de", although "en" comes first in the list.
    EXPECT_EQ(bloc->state(), u"de"_s);

    // Starting from "de": "fr" is unknown, "de" is current, "en" changes, the second "en" is
    // current, "EN" is unknown because case counts, and the last "de" changes again. Since the
    // last code is a real change, its state marks the end of the sequence, and a wrongly accepted
    // code before it would show up in the comparison.
    for (const QString& code : {u"fr"_s, u"de"_s, u"en"_s, u"en"_s, u"EN"_s, u"de"_s}) {
        bloc->onSetLocale(code);
    }
    ASSERT_TRUE(seen.waitFor(2));
    EXPECT_EQ(seen.states, (std::vector<QString>{u"en"_s, u"de"_s}));
    // Each accepted code gives one message of two lines; ignored codes leave no trace in the log.
    EXPECT_EQ(capture.messages(u"LocaleBloc"_s),
              (QStringList{u"Received event: en\nNext state: en"_s, u"Received event: de\nNext state: de"_s}));
}

} // namespace
} // namespace quirevo
