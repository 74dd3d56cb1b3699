#include <QProcessEnvironment>

#include <gtest/gtest.h>

#include "case_name.h"
#include "platform/activation_tokens.h"

namespace quirevo {
namespace {

using namespace Qt::StringLiterals;
using test::PrintTo;

struct LaunchCase {
    const char* name;
    QString xdgActivationToken; // empty: not set
    QString desktopStartupId;   // empty: not set
    QString waylandToken;
};

class LaunchTokens : public ::testing::TestWithParam<LaunchCase> {};

// What a later start finds in its environment is what the running program's window comes forward
// with on Wayland.
TEST_P(LaunchTokens, GiveTheWaylandTokenTheLauncherMeant) {
    QProcessEnvironment environment;
    if (!GetParam().xdgActivationToken.isEmpty()) {
        environment.insert(u"XDG_ACTIVATION_TOKEN"_s, GetParam().xdgActivationToken);
    }
    if (!GetParam().desktopStartupId.isEmpty()) {
        environment.insert(u"DESKTOP_STARTUP_ID"_s, GetParam().desktopStartupId);
    }
    EXPECT_EQ(ActivationTokens::fromEnvironment(environment).waylandToken(), GetParam().waylandToken);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, LaunchTokens,
    ::testing::Values(
        LaunchCase{"KdeLauncher", u"kwin-4711"_s, {}, u"kwin-4711"_s},
        // GTK's launchers and GNOME Shell on Debian 12 give the compositor's token in the X11 name.
        LaunchCase{
            "GLibLauncherBefore276", {}, u"77795777d83ebf202fc8d7d826989ae0"_s, u"77795777d83ebf202fc8d7d826989ae0"_s},
        LaunchCase{"BothNamesTheWaylandOneWins", u"wayland-token"_s, u"panel-17-host_TIME987654"_s, u"wayland-token"_s},
        LaunchCase{"NoLauncher", {}, {}, {}}),
    test::CaseName());

} // namespace
} // namespace quirevo
