#include "floating_button.h"

#include <QEvent>
#include <QPushButton>

namespace quirevo {

namespace {
constexpr int kFloatingSize = 56;

// The symbol takes the button's own text colour, which the theme's style sheet sets: white reads
// on the light themes' buttons, but not on the dark theme's coral.
class SymbolColour final : public QObject {
public:
    SymbolColour(QPushButton& button, icons::Material glyph)
        : QObject(&button)
        , m_glyph(glyph) {
        button.installEventFilter(this);
        recolour(button);
    }

    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::PaletteChange || event->type() == QEvent::StyleChange) {
            recolour(*static_cast<QPushButton*>(watched));
        }
        return false;
    }

private:
    void recolour(QPushButton& button) const {
        button.setIcon(icons::material(m_glyph, button.palette().color(QPalette::ButtonText)));
    }

    icons::Material m_glyph;
};
} // namespace

void setUpFloatingButton(QPushButton& button, const QString& objectName, icons::Material glyph, const QString& label) {
    button.setObjectName(objectName);
    new SymbolColour(button, glyph);
    button.setIconSize(QSize(24, 24));
    button.setToolTip(label);
    button.setAccessibleName(label);
    button.setProperty("floating", true);
    button.setFixedSize(kFloatingSize, kFloatingSize);
    button.setCursor(Qt::PointingHandCursor);
}

QPushButton* makeFloatingButton(QWidget* parent, const QString& objectName, icons::Material glyph,
                                const QString& label) {
    auto* button = new QPushButton(parent);
    setUpFloatingButton(*button, objectName, glyph, label);
    return button;
}

} // namespace quirevo
