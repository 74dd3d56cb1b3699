#pragma once

namespace quirevo::pdf {

// A4 in points, 2 cm margins on all sides, 5 mm below each paragraph.
inline constexpr double kPageWidth = 595.2756;
inline constexpr double kPageHeight = 841.8898;
inline constexpr double kMargin = 56.6929;
inline constexpr double kParagraphSpacing = 14.1732;
inline constexpr double kContentWidth = kPageWidth - 2 * kMargin;

} // namespace quirevo::pdf
