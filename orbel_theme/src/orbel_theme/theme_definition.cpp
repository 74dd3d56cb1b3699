#include "theme_definition.h"

#include <QList>
#include <QStringList>
#include <algorithm>
#include <cmath>
#include <utility>

namespace quirevo {

using namespace Qt::StringLiterals;

namespace {

// Opaque colours become #rrggbb, others rgba() with an alpha from 0 to 255: the Orbel accent at
// alpha 22 gives rgba(24, 74, 69, 22). An invalid colour would come out as black, so optional ones
// are tested with isValid() first.
QString css(const QColor& c) {
    if (c.alpha() == 255) {
        return c.name();
    }
    return u"rgba(%1, %2, %3, %4)"_s.arg(c.red()).arg(c.green()).arg(c.blue()).arg(c.alpha());
}

QColor withAlpha(QColor c, int alpha) {
    c.setAlpha(alpha);
    return c;
}

// Relative luminance as WCAG defines it, from 0 for black to 1 for white. The channels are made
// linear before they are weighted, because sRGB values do not grow in step with light.
double luminance(const QColor& c) {
    auto channel = [](double v) { return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
    return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF()) + 0.0722 * channel(c.blueF());
}

// The WCAG contrast ratio, from 1 for equal colours to 21 for black and white. Sorting the
// luminances makes the order of the arguments irrelevant.
double contrast(const QColor& a, const QColor& b) {
    const double la = luminance(a);
    const double lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

QColor divider(const ThemeLook& l) {
    return l.divider.isValid() ? l.divider : l.outline;
}

QColor onPrimary(const ThemeDefinition& t) {
    if (t.look.onPrimary.isValid()) {
        return t.look.onPrimary;
    }
    return contrast(t.primary, Qt::white) >= 2.5 ? QColor(Qt::white) : QColor(Qt::black);
}

// Hover and press states move towards the text colour, so they show on light and dark alike.
QColor shade(const QColor& c, bool dark, int step) {
    // Qt takes percentages: step 8 means a factor of 1.08, by which the HSV value is multiplied on
    // dark and divided on light, so 250 drops to about 231. Pure black has the value 0 and stays
    // black under lighter().
    return dark ? c.lighter(100 + step) : c.darker(100 + step);
}

QPalette makePalette(const ThemeDefinition& t) {
    const ThemeLook& l = t.look;
    const bool dark = t.isDark();
    QPalette p(l.surface, l.background);
    for (auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        p.setColor(group, QPalette::Window, l.background);
        p.setColor(group, QPalette::Base, l.field);
        p.setColor(group, QPalette::AlternateBase, shade(l.field, dark, 6));
        p.setColor(group, QPalette::Button, l.surface);
        p.setColor(group, QPalette::Light, shade(l.surface, !dark, 20));
        p.setColor(group, QPalette::Midlight, shade(l.surface, !dark, 10));
        p.setColor(group, QPalette::Mid, divider(l));
        p.setColor(group, QPalette::Dark, shade(l.outline, dark, 40));
        p.setColor(group, QPalette::Shadow, dark ? QColor(0, 0, 0) : QColor(0x60, 0x60, 0x60));
        p.setColor(group, QPalette::Highlight, t.primary);
        p.setColor(group, QPalette::HighlightedText, onPrimary(t));
        p.setColor(group, QPalette::Link, l.accent);
        p.setColor(group, QPalette::LinkVisited, shade(l.accent, dark, 20));
        p.setColor(group, QPalette::ToolTipBase, l.snackBar);
        p.setColor(group, QPalette::ToolTipText, l.onSnackBar);
        p.setColor(group, QPalette::PlaceholderText, l.muted);
        p.setColor(group, QPalette::BrightText, dark ? QColor(0xFF, 0xB4, 0xAB) : QColor(0xB3, 0x26, 0x1E));
        const bool disabled = group == QPalette::Disabled;
        p.setColor(group, QPalette::WindowText, disabled ? l.muted : l.onBackground);
        p.setColor(group, QPalette::Text, disabled ? l.muted : l.onSurface);
        p.setColor(group, QPalette::ButtonText, disabled ? l.muted : l.onSurface);
    }
    return p;
}

// Property values of the text roles: QLabel[textStyle="headlineSmall"].
QList<std::pair<QString, const TextStyle*>> roles(const TextStyles& s) {
    // The list points into the given styles and must not outlive them. Each name has to match what
    // a label carries in its textStyle property, or the label gets no rule.
    return {
        {u"displayLarge"_s, &s.displayLarge},   {u"displayMedium"_s, &s.displayMedium},
        {u"displaySmall"_s, &s.displaySmall},   {u"headlineMedium"_s, &s.headlineMedium},
        {u"headlineSmall"_s, &s.headlineSmall}, {u"titleLarge"_s, &s.titleLarge},
        {u"titleMedium"_s, &s.titleMedium},     {u"titleSmall"_s, &s.titleSmall},
        {u"bodyLarge"_s, &s.bodyLarge},         {u"bodyMedium"_s, &s.bodyMedium},
    };
}

QString textRules(const ThemeDefinition& t) {
    QString rules;
    for (const auto& [role, style] : roles(t.textStyles)) {
        QStringList props;
        if (!style->family.isEmpty()) {
            props << u"font-family: \"%1\""_s.arg(style->family);
        }
        if (style->pixelSize > 0) {
            props << u"font-size: %1px"_s.arg(style->pixelSize);
        }
        if (style->weight > 0) {
            props << u"font-weight: %1"_s.arg(style->weight);
        }
        // A near-black headline would vanish on a dark background: such colours give way to the
        // theme's text colour.
        if (style->color.isValid() && contrast(style->color, t.look.background) >= 4.5) {
            props << u"color: "_s + css(style->color);
        }
        if (!props.isEmpty()) {
            rules += u"QLabel[textStyle=\"%1\"] { %2; }\n"_s.arg(role, props.join(u"; "_s));
        }
    }
    return rules;
}

// A name in braces needs an entry of the same spelling in makeStyleSheet(), otherwise it stays in
// the sheet as text. The paddings make up for the borders, so that sizes stay steady: a filled
// button has 9px and 19px without a border, a plain one 1px plus 8px and 18px; a focused field has
// 2px plus 6px and 9px, an idle one 1px plus 7px and 10px.
constexpr auto kRules = uR"(
QDialog, QMessageBox, QInputDialog { background: {dialog}; }
QToolTip { background: {snackBar}; color: {onSnackBar}; border: none; padding: 4px 8px; }

QWidget#topBar { background: {topBar}; min-height: 56px; }
QWidget#topBar QLabel { color: {onTopBar}; background: transparent; }
QLabel#topBarTitle { font-size: 20px; font-weight: 600; qproperty-alignment: {titleAlignment}; }
QWidget#topBar QToolButton { color: {onTopBar}; background: transparent; border: none; border-radius: 20px;
    padding: 8px; }
QWidget#topBar QToolButton:hover { background: {onTopBarHover}; }
QWidget#topBar QToolButton:pressed { background: {onTopBarPressed}; }

QWidget#bottomBar { background: {bottomBar}; border-top: 1px solid {bottomBarEdge}; }
QWidget#bottomBar QLabel, QWidget#bottomBar QToolButton { color: {onBottomBar}; background: transparent; border: none; }
QWidget#drawer { background: {drawer}; }
QWidget#drawer QLabel { background: transparent; }

QFrame[card="true"] { background: {surface}; color: {onSurface}; border: {cardBorder};
    border-radius: {cardRadius}px; }
QFrame[card="true"] QLabel { background: transparent; }

QLabel[error="true"] { color: {error}; }

QLabel#snackBar { background: {snackBar}; color: {onSnackBar}; border: {snackBarBorder}; border-radius: 6px;
    padding: 12px 16px; }

QPushButton { background: transparent; color: {accent}; border: 1px solid {outline};
    border-radius: {buttonRadius}px; padding: 8px 18px; min-height: 20px; font-weight: 600; }
QPushButton:hover { background: {accentHover}; }
QPushButton:pressed { background: {accentPressed}; }
QPushButton:focus { border-color: {accent}; }
QPushButton:disabled { color: {muted}; border-color: {outline}; background: transparent; }
QPushButton[filled="true"] { background: {filled}; color: {onFilled}; border: none; padding: 9px 19px; }
QPushButton[filled="true"]:hover { background: {filledHover}; }
QPushButton[filled="true"]:pressed { background: {filledPressed}; }
QPushButton[filled="true"]:disabled { background: {filledDisabled}; color: {onFilledDisabled}; }
QPushButton[floating="true"] { background: {floating}; color: {onFloating}; border: none; border-radius: 16px;
    min-width: 24px; min-height: 56px; padding: 0 16px; font-size: 22px; }
QPushButton[floating="true"]:hover { background: {floatingHover}; }
QPushButton[floating="true"]:pressed { background: {floatingPressed}; }
QPushButton[floating="true"]:disabled { background: {filledDisabled}; color: {onFilledDisabled}; }

QLineEdit, QPlainTextEdit, QTextEdit, QSpinBox, QComboBox { background: {field}; color: {onSurface};
    border: 1px solid {outline}; border-radius: 8px; padding: 7px 10px; selection-background-color: {primary};
    selection-color: {onPrimary}; }
QLineEdit:focus, QPlainTextEdit:focus, QTextEdit:focus, QSpinBox:focus, QComboBox:focus {
    border: 2px solid {accent}; padding: 6px 9px; }
QLineEdit:disabled, QPlainTextEdit:disabled, QTextEdit:disabled, QSpinBox:disabled, QComboBox:disabled {
    color: {muted}; }
/* A plain list below the box: the menu-like pop-up sizes itself from the box's unfocused border
   and, opened with the focus, hides its last entry behind a scroll arrow. */
QComboBox { combobox-popup: 0; }
QComboBox::drop-down { border: none; width: 28px; }
QComboBox::down-arrow { image: url(:/orbel_theme/icons/arrow_down.png); width: 10px; height: 6px; }
QComboBox QAbstractItemView { background: {dialog}; color: {onBackground}; border: 1px solid {outline};
    selection-background-color: {accentHover}; selection-color: {onBackground}; outline: none; }

QMenu { background: {dialog}; color: {onBackground}; border: 1px solid {outline}; padding: 6px 0; }
QMenu::item { padding: 7px 28px 7px 16px; background: transparent; }
QMenu::item:selected { background: {accentHover}; }
QMenu::item:disabled { color: {muted}; }
QMenu::separator { height: 1px; background: {divider}; margin: 5px 0; }

QTabBar::tab { background: transparent; color: {muted}; border: none; border-bottom: 2px solid transparent;
    padding: 10px 18px; font-weight: 600; }
QTabBar::tab:selected { color: {accent}; border-bottom-color: {accent}; }
QTabBar::tab:hover { color: {onBackground}; }

QScrollBar:vertical { background: transparent; width: 10px; margin: 0; }
QScrollBar:horizontal { background: transparent; height: 10px; margin: 0; }
QScrollBar::handle { background: {scrollHandle}; border-radius: 5px; }
QScrollBar::handle:vertical { min-height: 32px; }
QScrollBar::handle:horizontal { min-width: 32px; }
QScrollBar::add-line, QScrollBar::sub-line { width: 0; height: 0; }
QScrollBar::add-page, QScrollBar::sub-page { background: transparent; }
)";

// Only where the theme names an edge colour: the style's own boxes take theirs from the window
// colour, which vanishes on a dark card.
constexpr auto kCheckBoxRules = uR"(
QCheckBox::indicator { width: 14px; height: 14px; border: 2px solid {control}; border-radius: 3px;
    background: {field}; }
QCheckBox::indicator:hover, QCheckBox::indicator:focus { border-color: {accent}; }
QCheckBox::indicator:checked { background: {accent}; border-color: {accent};
    image: url(:/orbel_theme/icons/check_mark.png); }
QCheckBox::indicator:disabled { border-color: {muted}; }
QCheckBox::indicator:checked:disabled { background: {muted}; border-color: {muted}; }
)";

QString makeStyleSheet(const ThemeDefinition& t) {
    const ThemeLook& l = t.look;
    const bool dark = t.isDark();
    auto border = [](const QColor& c) { return c.isValid() ? u"1px solid "_s + css(c) : u"none"_s; };
    const QList<std::pair<QString, QString>> values = {
        {u"background"_s, css(l.background)},
        {u"onBackground"_s, css(l.onBackground)},
        {u"muted"_s, css(l.muted)},
        {u"outline"_s, css(l.outline)},
        {u"divider"_s, css(divider(l))},
        {u"control"_s, css(l.control)},
        {u"error"_s, css(l.error)},
        {u"surface"_s, css(l.surface)},
        {u"onSurface"_s, css(l.onSurface)},
        {u"cardBorder"_s, border(l.cardBorder)},
        {u"cardRadius"_s, QString::number(l.cardRadius)},
        {u"buttonRadius"_s, QString::number(l.buttonRadius)},
        {u"field"_s, css(l.field)},
        {u"topBar"_s, css(l.topBar)},
        {u"onTopBar"_s, css(l.onTopBar)},
        {u"onTopBarHover"_s, css(withAlpha(l.onTopBar, 38))},
        {u"onTopBarPressed"_s, css(withAlpha(l.onTopBar, 64))},
        {u"titleAlignment"_s, l.centreTitle ? u"AlignCenter"_s : u"'AlignLeft | AlignVCenter'"_s},
        {u"bottomBar"_s, css(l.bottomBar)},
        {u"onBottomBar"_s, css(l.onBottomBar)},
        {u"bottomBarEdge"_s, css(dark ? l.bottomBar : l.outline)},
        {u"drawer"_s, css(l.drawer)},
        {u"dialog"_s, css(l.dialog)},
        {u"snackBar"_s, css(l.snackBar)},
        {u"onSnackBar"_s, css(l.onSnackBar)},
        {u"snackBarBorder"_s, border(l.snackBarBorder)},
        {u"accent"_s, css(l.accent)},
        // A stronger tint on dark grey would take the accent's text below 4.5 : 1.
        {u"accentHover"_s, css(withAlpha(l.accent, dark ? 24 : 22))},
        {u"accentPressed"_s, css(withAlpha(l.accent, dark ? 36 : 40))},
        {u"primary"_s, css(t.primary)},
        {u"onPrimary"_s, css(onPrimary(t))},
        {u"filled"_s, css(l.filled)},
        {u"onFilled"_s, css(l.onFilled)},
        {u"filledHover"_s, css(shade(l.filled, dark, 8))},
        {u"filledPressed"_s, css(shade(l.filled, dark, 18))},
        {u"filledDisabled"_s, css(l.filledDisabled)},
        {u"onFilledDisabled"_s, css(l.onFilledDisabled)},
        {u"floating"_s, css(l.floating)},
        {u"onFloating"_s, css(l.onFloating)},
        {u"floatingHover"_s, css(shade(l.floating, dark, 8))},
        {u"floatingPressed"_s, css(shade(l.floating, dark, 18))},
        {u"scrollHandle"_s, css(withAlpha(l.onBackground, dark ? 110 : 60))},
    };
    QString sheet = QString::fromUtf16(kRules);
    if (l.control.isValid()) {
        sheet += QString::fromUtf16(kCheckBoxRules);
    }
    for (const auto& [key, value] : values) {
        sheet.replace(u'{' + key + u'}', value);
    }
    return sheet + u'\n' + textRules(t);
}

} // namespace

// Lays the set fields over a copy of base: a style with only a family, such as titleMedium, keeps
// base's size and weight. The colour is not carried over, since a QFont holds none.
QFont TextStyle::font(QFont base) const {
    if (!family.isEmpty()) {
        base.setFamilies({family});
    }
    if (pixelSize > 0) {
        base.setPixelSize(pixelSize);
    }
    if (weight > 0) {
        base.setWeight(QFont::Weight(weight));
    }
    return base;
}

QString ThemeDefinition::toString() const {
    return u"ThemeDefinition("_s + name + (isDark() ? u", dark)"_s : u", light)"_s);
}

ThemeDefinition buildTheme(ThemeDefinition theme) {
    // This must come before the style sheet, which reads HighlightedText from the palette and
    // would otherwise get the colour of a default QPalette. A palette or sheet already in the
    // argument is overwritten.
    theme.palette = makePalette(theme);
    theme.styleSheet = makeStyleSheet(theme);
    return theme;
}

} // namespace quirevo
