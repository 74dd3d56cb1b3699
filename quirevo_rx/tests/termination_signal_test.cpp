#include <QSignalSpy>
#include <csignal>

#include <gtest/gtest.h>

#include "case_name.h"
#include "eventually.h"
#include "platform/desktop/termination_signal.h"

namespace quirevo {
namespace {

using test::PrintTo;

struct SignalCase {
    const char* name;
    int signal;
};

class TerminationSignalTest : public testing::TestWithParam<SignalCase> {};

TEST_P(TerminationSignalTest, ArrivesOnTheEventLoopAndNotAsTheProgramsEnd) {
    TerminationSignal termination;
    QSignalSpy received(&termination, &TerminationSignal::received);
    ASSERT_EQ(std::raise(GetParam().signal), 0);
    ASSERT_TRUE(test::eventually([&] { return received.count() == 1; }));
    EXPECT_EQ(received.at(0).at(0).toInt(), GetParam().signal);
    // A second one while the first is being handled is reported as well.
    ASSERT_EQ(std::raise(GetParam().signal), 0);
    EXPECT_TRUE(test::eventually([&] { return received.count() == 2; }));
}

INSTANTIATE_TEST_SUITE_P(Signals, TerminationSignalTest,
                         testing::Values(SignalCase{"Term", SIGTERM}, SignalCase{"Interrupt", SIGINT},
                                         SignalCase{"HangUp", SIGHUP}),
                         test::CaseName());

TEST(TerminationSignal, GivesTheSignalsBackWhenItEnds) {
    struct sigaction before {};
    sigaction(SIGTERM, nullptr, &before);
    { TerminationSignal termination; }
    struct sigaction after {};
    sigaction(SIGTERM, nullptr, &after);
    EXPECT_EQ(after.sa_handler, before.sa_handler);
}

} // namespace
} // namespace quirevo
