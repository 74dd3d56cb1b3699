#include <QDir>

#include <gtest/gtest.h>

#include "app_settings.h"
#include "case_name.h"

namespace quirevo {
namespace {

using test::PrintTo;

using namespace Qt::StringLiterals;

// Starts from an empty environment, so a variable set on the developer's machine can't leak into a
// test. A key listed twice keeps its last value.
QProcessEnvironment environment(const QList<std::pair<QString, QString>>& values) {
    QProcessEnvironment env;
    for (const auto& [key, value] : values) {
        env.insert(key, value);
    }
    return env;
}

TEST(AppSettings, OptionBeatsEnvironmentWhichBeatsTheDefault) {
    // Host and log level are given in both sources and the option wins; the CA file comes from the
    // environment alone.
    const auto parsed =
        parseAppSettings({u"quirevo_rx"_s, u"--backend-host"_s, u"localhost:8443"_s, u"--log-level"_s, u"fine"_s},
                         environment({{u"QUIREVO_BACKEND_HOST"_s, u"ignored:1"_s},
                                      {u"QUIREVO_CA_FILE"_s, u"/tmp/ca.pem"_s},
                                      {u"QUIREVO_LOG"_s, u"severe"_s}}));
    ASSERT_TRUE(parsed.settings);
    EXPECT_EQ(parsed.settings->backendHost, u"localhost:8443"_s);
    EXPECT_EQ(parsed.settings->caFile, u"/tmp/ca.pem"_s);
    // Given nowhere, so it must equal the built-in default, whatever that is.
    EXPECT_EQ(parsed.settings->webHost, AppSettings().webHost);
    EXPECT_EQ(parsed.settings->logLevel, LogLevel::Fine);
}

TEST(AppSettings, PaymentHostsAreTheWebHostsUnlessNamed) {
    const auto none = parseAppSettings({u"quirevo_rx"_s}, QProcessEnvironment());
    ASSERT_TRUE(none.settings);
    EXPECT_EQ(none.settings->paymentHosts, QStringList());
    const auto fromEnv = parseAppSettings(
        {u"quirevo_rx"_s}, environment({{u"QUIREVO_PAYMENT_HOSTS"_s, u" www.paypal.com, kasse.example:8443 ,"_s}}));
    ASSERT_TRUE(fromEnv.settings) << fromEnv.message.toStdString();
    EXPECT_EQ(fromEnv.settings->paymentHosts, (QStringList{u"www.paypal.com"_s, u"kasse.example:8443"_s}));
    const auto option = parseAppSettings({u"quirevo_rx"_s, u"--payment-hosts"_s, u"pay.example"_s},
                                         environment({{u"QUIREVO_PAYMENT_HOSTS"_s, u"ignored.example"_s}}));
    ASSERT_TRUE(option.settings);
    EXPECT_EQ(option.settings->paymentHosts, QStringList{u"pay.example"_s});
}

TEST(AppSettings, LoggingIsOffUnlessAskedFor) {
    const auto quiet = parseAppSettings({u"quirevo_rx"_s}, QProcessEnvironment());
    ASSERT_TRUE(quiet.settings);
    EXPECT_EQ(quiet.settings->logLevel, LogLevel::Off);
    const auto fromEnv = parseAppSettings({u"quirevo_rx"_s}, environment({{u"QUIREVO_LOG"_s, u"finer"_s}}));
    EXPECT_EQ(fromEnv.settings->logLevel, LogLevel::Finer);
}

TEST(AppSettings, FilesOnTheCommandLineBecomeAbsolutePaths) {
    // Covers a relative name, an absolute path and a file URL, whose "%20" must become a space.
    // The option in the middle must not end the list of files, nor may its value "info" become
    // one.
    const auto parsed = parseAppSettings(
        {u"quirevo_rx"_s, u"brief.pdf"_s, u"--log-level"_s, u"info"_s, u"/tmp/a b.png"_s, u"file:///tmp/c%20d.txt"_s},
        QProcessEnvironment());
    ASSERT_TRUE(parsed.settings);
    EXPECT_EQ(parsed.settings->files,
              (QStringList{QDir::current().absoluteFilePath(u"brief.pdf"_s), u"/tmp/a b.png"_s, u"/tmp/c d.txt"_s}));
    EXPECT_EQ(parsed.settings->logLevel, LogLevel::Info);
}

// Qt's own options and their values are Qt's, in either of the forms Qt reads; --platform is ours.
TEST(AppSettings, QtOptionsAreLeftForQt) {
    const auto parsed = parseAppSettings({u"quirevo_rx"_s, u"-platform"_s, u"offscreen"_s, u"-style=fusion"_s,
                                          u"--reverse"_s, u"brief.pdf"_s, u"--platform"_s, u"android"_s,
                                          u"--stylesheet"_s, u"a.qss"_s, u"-display"_s, u":1"_s},
                                         QProcessEnvironment());
    ASSERT_TRUE(parsed.settings) << parsed.message.toStdString();
    EXPECT_EQ(parsed.settings->platform, u"android"_s);
    EXPECT_EQ(parsed.settings->files, QStringList{QDir::current().absoluteFilePath(u"brief.pdf"_s)});
}

// The autostart entry starts the program with --hidden; a start without it shows the window, and
// the switch takes no value, so what follows it is still a file.
TEST(AppSettings, HiddenIsASwitchOfTheCommandLineOnly) {
    const auto plain = parseAppSettings({u"quirevo_rx"_s}, environment({{u"QUIREVO_HIDDEN"_s, u"1"_s}}));
    ASSERT_TRUE(plain.settings);
    EXPECT_FALSE(plain.settings->hidden);
    const auto hidden = parseAppSettings({u"quirevo_rx"_s, u"--hidden"_s, u"/tmp/brief.pdf"_s}, QProcessEnvironment());
    ASSERT_TRUE(hidden.settings) << hidden.message.toStdString();
    EXPECT_TRUE(hidden.settings->hidden);
    EXPECT_EQ(hidden.settings->files, QStringList{u"/tmp/brief.pdf"_s});
}

struct ExitCase {
    const char* name;
    QStringList arguments;
    int exitCode;
    QString messagePart;
};

class AppSettingsExit : public ::testing::TestWithParam<ExitCase> {};

TEST_P(AppSettingsExit, PrintsAndEnds) {
    // The program's name comes first, as in argv, and isn't taken for a file or an option.
    const auto parsed = parseAppSettings(QStringList{u"quirevo_rx"_s} + GetParam().arguments, QProcessEnvironment());
    EXPECT_FALSE(parsed.settings.has_value());
    EXPECT_EQ(parsed.exitCode, GetParam().exitCode);
    EXPECT_TRUE(parsed.message.contains(GetParam().messagePart)) << parsed.message.toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    Cases, AppSettingsExit,
    ::testing::Values(ExitCase{"Help", {u"--help"_s}, 0, u"--backend-host"_s},
                      ExitCase{"HelpAll", {u"--help-all"_s}, 0, u"-platform <name>"_s},
                      ExitCase{"HelpNamesTheProgram", {u"-h"_s}, 0, u"Usage: quirevo_rx [options]"_s},
                      ExitCase{"Version", {u"--version"_s}, 0, u"quirevo_rx "_s + QStringLiteral(QUIREVO_VERSION)},
                      ExitCase{"QtOptionWithoutValue", {u"-platform"_s}, 2, u"-platform"_s},
                      ExitCase{"UnknownOption", {u"--frobnicate"_s}, 2, u"frobnicate"_s},
                      ExitCase{"UnknownPlatform", {u"--platform"_s, u"amiga"_s}, 2, u"amiga"_s},
                      ExitCase{"UnknownLogLevel", {u"--log-level"_s, u"loud"_s}, 2, u"loud"_s},
                      ExitCase{"HelpNamesHidden", {u"--help"_s}, 0, u"--hidden"_s},
                      ExitCase{"HiddenTakesNoValue", {u"--hidden=yes"_s}, 2, u"hidden"_s},
                      ExitCase{
                          "PaymentHostWithAPath", {u"--payment-hosts"_s, u"pay.example/x"_s}, 2, u"pay.example/x"_s},
                      ExitCase{"PaymentHostWithAScheme",
                               {u"--payment-hosts"_s, u"a.example,https://b.example"_s},
                               2,
                               u"https://b.example"_s}),
    test::CaseName());

} // namespace
} // namespace quirevo
