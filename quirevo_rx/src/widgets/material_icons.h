#pragma once

#include <QColor>
#include <QIcon>
#include <optional>

class QPainter;

namespace quirevo::icons {

// Glyphs of the Material Icons font that the screens use, by their names in that font.
enum class Material : char16_t {
    favorite = 0xe87d,
    favoriteBorder = 0xe87e,
    palette = 0xe40a,
    print = 0xe8ad,
    download = 0xe2c4,
    upload = 0xe2c6,
    deleteIcon = 0xe872,
    copy = 0xe14d,
    close = 0xe5cd,
    selectAll = 0xe162,
    creditCard = 0xe870,
    settings = 0xe8b8,
    info = 0xe88e,
    help = 0xe887,
    exit = 0xe879,
    scanner = 0xe329,
    layers = 0xe53b,
    sheet = 0xe24d,
    checkBox = 0xe834,
    checkBoxBlank = 0xe835,
    more = 0xe5d4,
    refresh = 0xe5d5,
    share = 0xe80d,
    folderOpen = 0xe2c8,
    email = 0xe0be,
    openInNew = 0xe89e,
    edit = 0xe3c9,
    photoLibrary = 0xe413,
    landscape = 0xe3c3,
    arrowUp = 0xe316,
    arrowDown = 0xe313,
    lines = 0xe8ee,
};

// The font's family after it was registered; registers it on first use.
QString materialFamily();

// An icon of any size from the font. Without a colour it takes the application palette's
// button text colour when drawn, so it follows a theme switch.
QIcon material(Material glyph, std::optional<QColor> colour = std::nullopt);

// Draws a glyph into `rect` (the glyph fills the rect's height).
void paintMaterial(QPainter& painter, const QRectF& rect, Material glyph, const QColor& colour);

} // namespace quirevo::icons
