#include "target_platform.h"

#include <array>
#include <utility>

namespace quirevo {

using namespace Qt::StringLiterals;

namespace {

constexpr std::array<std::pair<TargetPlatform, QStringView>, 5> kNames{{
    {TargetPlatform::android, u"android"},
    {TargetPlatform::ios, u"ios"},
    {TargetPlatform::macos, u"macos"},
    {TargetPlatform::windows, u"windows"},
    {TargetPlatform::linux, u"linux"},
}};

} // namespace

TargetPlatform buildTargetPlatform() {
#if defined(Q_OS_ANDROID)
    return TargetPlatform::android;
#elif defined(Q_OS_IOS)
    return TargetPlatform::ios;
#elif defined(Q_OS_MACOS)
    return TargetPlatform::macos;
#elif defined(Q_OS_WIN)
    return TargetPlatform::windows;
#else
    return TargetPlatform::linux;
#endif
}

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
