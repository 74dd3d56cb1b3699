#pragma once

#include <QString>
#include <optional>

namespace quirevo {

// The system whose behaviour the program follows. Detected from the build, overridable with
// --platform so the phone branches run on this desktop too.
enum class TargetPlatform { Android, Ios, MacOs, Windows, Linux };

TargetPlatform buildTargetPlatform();
std::optional<TargetPlatform> parseTargetPlatform(const QString& name);
QString targetPlatformName(TargetPlatform platform);

inline bool isMobile(TargetPlatform platform) {
    return platform == TargetPlatform::Android || platform == TargetPlatform::Ios;
}
inline bool isDesktop(TargetPlatform platform) {
    return !isMobile(platform);
}

} // namespace quirevo
