#include "material_icons.h"

#include <QFontDatabase>
#include <QGuiApplication>
#include <QIconEngine>
#include <QPainter>
#include <QPalette>

namespace quirevo::icons {

using namespace Qt::StringLiterals;

QString materialFamily() {
    static const QString family = [] {
        const int id = QFontDatabase::addApplicationFont(u":/fonts/MaterialIcons-Regular.ttf"_s);
        const QStringList families = QFontDatabase::applicationFontFamilies(id);
        return families.isEmpty() ? u"Material Icons"_s : families.first();
    }();
    return family;
}

void paintMaterial(QPainter& painter, const QRectF& rect, Material glyph, const QColor& colour) {
    QFont font(materialFamily());
    font.setPixelSize(std::max(1, qRound(rect.height())));
    font.setStyleStrategy(QFont::NoFontMerging);
    painter.save();
    painter.setFont(font);
    painter.setPen(colour);
    painter.drawText(rect, Qt::AlignCenter, QString(QChar(static_cast<char16_t>(glyph))));
    painter.restore();
}

namespace {

class MaterialIconEngine final : public QIconEngine {
public:
    MaterialIconEngine(Material glyph, std::optional<QColor> colour)
        : m_glyph(glyph)
        , m_colour(colour) {}

    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State) override {
        QColor colour = m_colour.value_or(QGuiApplication::palette().color(QPalette::ButtonText));
        if (mode == QIcon::Disabled) {
            colour = QGuiApplication::palette().color(QPalette::Disabled, QPalette::ButtonText);
        }
        paintMaterial(*painter, rect, m_glyph, colour);
    }

    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override {
        return scaledPixmap(size, mode, state, 1.0);
    }

    QPixmap scaledPixmap(const QSize& size, QIcon::Mode mode, QIcon::State state, qreal scale) override {
        QPixmap pixmap(size * scale);
        pixmap.setDevicePixelRatio(scale);
        pixmap.fill(Qt::transparent);
        QPainter painter(&pixmap);
        paint(&painter, QRect(QPoint(0, 0), size), mode, state);
        return pixmap;
    }

    QIconEngine* clone() const override { return new MaterialIconEngine(m_glyph, m_colour); }

private:
    Material m_glyph;
    std::optional<QColor> m_colour;
};

} // namespace

QIcon material(Material glyph, std::optional<QColor> colour) {
    return QIcon(new MaterialIconEngine(glyph, colour));
}

} // namespace quirevo::icons
