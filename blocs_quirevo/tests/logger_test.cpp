/*
 * Tests the shared logging set-up, which starts silent, the threshold it gives a Logger, and the
 * parsing of level names. The configuration is global, so a test that needs silence resets it
 * first, and a LogCapture turns output on only for its own scope.
 */
#include <gtest/gtest.h>

#include "common/logger.h"
#include "log_capture.h"

namespace quirevo {
namespace {

using namespace Qt::StringLiterals;

TEST(Logger, WritesNothingUntilConfigured) {
    logging::reset();
    const Logger log(u"AuthBloc"_s);
    EXPECT_FALSE(log.isLoggable(LogLevel::Severe));
    {
        test::LogCapture capture;
        log.finest(u"seen"_s);
        EXPECT_EQ(capture.lines(), QStringList{u"FINEST AuthBloc: seen"_s});
    }
    EXPECT_FALSE(log.isLoggable(LogLevel::Severe)) << "ending the capture switches output off again";
}

// The threshold is inclusive: with Info configured, Info and Severe are loggable while Fine is
// not.
TEST(Logger, ThresholdFiltersLowerLevels) {
    test::LogCapture capture;
    logging::configure(LogLevel::Info, std::make_shared<StderrLogSink>());
    const Logger log(u"X"_s);
    EXPECT_FALSE(log.isLoggable(LogLevel::Fine));
    EXPECT_TRUE(log.isLoggable(LogLevel::Info));
    EXPECT_TRUE(log.isLoggable(LogLevel::Severe));
}

TEST(Logger, ParsesLevelNames) {
    EXPECT_EQ(parseLogLevel(u"fine"_s), LogLevel::Fine);
    EXPECT_EQ(parseLogLevel(u" SEVERE "_s), LogLevel::Severe);
    EXPECT_EQ(parseLogLevel(u"all"_s), LogLevel::Finest);
    EXPECT_EQ(parseLogLevel(u"off"_s), LogLevel::Off);
    EXPECT_FALSE(parseLogLevel(u"verbose"_s).has_value());
}

} // namespace
} // namespace quirevo
