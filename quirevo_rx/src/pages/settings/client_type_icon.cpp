/*
 * Turns a client type into a small picture in two steps. clientTypeIcon() chooses one kind of
 * content: a font glyph, a short label for the app, the unknown device mark or plain text.
 * clientTypePixmap() then tests for these in that order and paints the first it finds on a
 * transparent square.
 */
#include "client_type_icon.h"

#include <QCoreApplication>
#include <QFont>
#include <QIcon>
#include <QPainter>

#include "orbel_theme/orbel_fonts.h"
#include "widgets/material_icons.h"

namespace quirevo {

using namespace Qt::StringLiterals;

namespace {

// The Material font's symbol for a device of no known kind.
constexpr auto kDeviceUnknown = static_cast<icons::Material>(0xe339);

} // namespace

ClientTypeIcon clientTypeIcon(ClientType type) {
    switch (type) {
    case ClientType::chrome:
        return {.glyph = user_agent_icon::chrome};
    case ClientType::firefox:
        return {.glyph = user_agent_icon::firefox};
    case ClientType::safari:
        return {.glyph = user_agent_icon::safari};
    case ClientType::curl:
        return {.glyph = user_agent_icon::terminal};
    case ClientType::native:
        return {.appLabel = QCoreApplication::translate("ClientTypeIcon", "App")};
    case ClientType::electron:
        return {.appLabel = QCoreApplication::translate("ClientTypeIcon", "PC")};
    case ClientType::unknown:
        return {.unknownDevice = true};
    }
    // Reached only by a value that matches no case; it shows the part of its text after the first
    // dot.
    return {.text = clientTypeText(type).section(u'.', 1)};
}

QPixmap clientTypePixmap(ClientType type, int size, const QColor& colour) {
    const ClientTypeIcon icon = clientTypeIcon(type);
    QPixmap pixmap(size, size);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(colour);
    const QRect all(0, 0, size, size);
    if (icon.glyph) {
        registerOrbelFonts();
        QFont font(kUserAgentIcons.toString());
        // Three quarters of the side in whole pixels: a size of 40 gives a 30 pixel glyph.
        font.setPixelSize(size * 3 / 4);
        painter.setFont(font);
        // The glyph is a single UCS-4 code point, hence the length of 1; fromUcs4() also handles
        // one that needs two UTF-16 units.
        painter.drawText(all, Qt::AlignCenter, QString::fromUcs4(&*icon.glyph, 1));
    } else if (!icon.appLabel.isEmpty()) {
        // The picture takes the upper three fifths and the label the rest. For a size of 40 the
        // picture is 24 pixels wide, starts at x = 8, and leaves a strip of 16 for text 15 pixels
        // high.
        const int picture = size * 3 / 5;
        painter.drawPixmap((size - picture) / 2, 0, QIcon(u":/images/icon_hires.png"_s).pixmap(picture, picture));
        QFont font = painter.font();
        font.setPixelSize(size - picture - 1);
        painter.setFont(font);
        painter.drawText(QRect(0, picture, size, size - picture), Qt::AlignCenter, icon.appLabel);
    } else if (icon.unknownDevice) {
        // The margin is a fixed 4 pixels on each side, so a size of 40 leaves 32 for the symbol
        // and a size of 8 leaves nothing.
        icons::paintMaterial(painter, QRectF(all).adjusted(4, 4, -4, -4), kDeviceUnknown, colour);
    } else {
        painter.drawText(all, Qt::AlignCenter | Qt::TextWordWrap, icon.text);
    }
    return pixmap;
}

} // namespace quirevo
