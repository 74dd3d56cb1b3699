/*
 * Tells which system the program was built for and converts between TargetPlatform values and
 * their lower-case names through one shared table.
 */
#include "target_platform.h"

#include <array>
#include <utility>

namespace quirevo {

using namespace Qt::StringLiterals;

namespace {

// A new platform needs an entry here: without one its name cannot be parsed, and
// targetPlatformName gives "linux" for it.
constexpr std::array<std::pair<TargetPlatform, QStringView>, 5> kNames{{
    {TargetPlatform::Android, u"android"},
    {TargetPlatform::Ios, u"ios"},
    {TargetPlatform::MacOs, u"macos"},
    {TargetPlatform::Windows, u"windows"},
    {TargetPlatform::Linux, u"linux"},
}};

} // namespace

TargetPlatform buildTargetPlatform() {
#if defined(Q_OS_ANDROID)
    return TargetPlatform::Android;
#elif defined(Q_OS_IOS)
    return TargetPlatform::Ios;
#elif defined(Q_OS_MACOS)
    return TargetPlatform::MacOs;
#elif defined(Q_OS_WIN)
    return TargetPlatform::Windows;
#else
    return TargetPlatform::Linux;
#endif
}

// Case is ignored, so "MacOS" gives MacOs; an empty or unknown name gives nullopt, which lets the
// caller choose a fallback.
std::optional<TargetPlatform> parseTargetPlatform(const QString& name) {
    for (const auto& [platform, text] : kNames) {
        if (name.compare(text, Qt::CaseInsensitive) == 0) {
            return platform;
        }
    }
    return std::nullopt;
}

QString targetPlatformName(TargetPlatform platform) {
    for (const auto& [candidate, text] : kNames) {
        if (candidate == platform) {
            return text.toString();
        }
    }
    return u"linux"_s;
}

} // namespace quirevo
