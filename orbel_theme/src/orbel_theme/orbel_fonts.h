#pragma once

#include <QStringView>

namespace quirevo {

// The family names under which the package's fonts are addressed.
inline constexpr QStringView kSourceSansPro = u"SourceSansPro";
inline constexpr QStringView kUserAgentIcons = u"UserAgentIcons";

// Code points of the icon font.
namespace user_agent_icon {
inline constexpr char32_t safari = 0xF267;
inline constexpr char32_t chrome = 0xF268;
inline constexpr char32_t firefox = 0xF269;
inline constexpr char32_t terminal = 0xE800;
} // namespace user_agent_icon

// Starts reading the system's font configuration on a helper thread, where it overlaps the
// creation of the application instead of delaying the first screen; registerOrbelFonts() waits
// for it. Optional; call it once, on the thread that later registers the fonts, before any text
// is drawn.
void prepareOrbelFonts();

// Adds the package's fonts to the application's font database. Needs a QGuiApplication; only the
// first call does the work. False when a font could not be loaded.
bool registerOrbelFonts();

} // namespace quirevo
