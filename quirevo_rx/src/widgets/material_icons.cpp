/*
 * Turns code points of an icon font into QIcons. Each icon holds an engine with a glyph and an
 * optional colour, and the engine settles the colour anew at every paint. The drawing itself is
 * text output in paintMaterial, which also works on a painter without any icon.
 */
#include "material_icons.h"

#include <QFontDatabase>
#include <QGuiApplication>
#include <QPainter>
#include <QPalette>

#include "drawn_icon_engine.h"

namespace quirevo::icons {

using namespace Qt::StringLiterals;

QString materialFamily() {
    // A static local, so the font is registered once, on the first call. If registration fails,
    // the family list is empty and the font's usual name serves as fallback.
    static const QString family = [] {
        const int id = QFontDatabase::addApplicationFont(u":/fonts/MaterialIcons-Regular.ttf"_s);
        const QStringList families = QFontDatabase::applicationFontFamilies(id);
        return families.isEmpty() ? u"Material Icons"_s : families.first();
    }();
    return family;
}

void paintMaterial(QPainter& painter, const QRectF& rect, Material glyph, const QColor& colour) {
    QFont font(materialFamily());
    // Qt rejects pixel sizes below 1, so an empty rect still asks for 1.
    font.setPixelSize(std::max(1, qRound(rect.height())));
    // Keeps Qt from substituting another font's glyph for a missing one.
    font.setStyleStrategy(QFont::NoFontMerging);
    painter.save();
    painter.setFont(font);
    painter.setPen(colour);
    painter.drawText(rect, Qt::AlignCenter, QString(QChar(static_cast<char16_t>(glyph))));
    painter.restore();
}

namespace {

class MaterialIconEngine final : public DrawnIconEngine {
public:
    MaterialIconEngine(Material glyph, std::optional<QColor> colour)
        : m_glyph(glyph)
        , m_colour(colour) {}

    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State) override {
        QColor colour = m_colour.value_or(QGuiApplication::palette().color(QPalette::ButtonText));
        // The disabled colour wins even over a colour fixed by the caller.
        if (mode == QIcon::Disabled) {
            colour = QGuiApplication::palette().color(QPalette::Disabled, QPalette::ButtonText);
        }
        paintMaterial(*painter, rect, m_glyph, colour);
    }

    QIconEngine* clone() const override { return new MaterialIconEngine(m_glyph, m_colour); }

private:
    Material m_glyph;
    std::optional<QColor> m_colour;
};

} // namespace

QIcon material(Material glyph, std::optional<QColor> colour) {
    // The QIcon takes ownership of the engine.
    return QIcon(new MaterialIconEngine(glyph, colour));
}

} // namespace quirevo::icons
