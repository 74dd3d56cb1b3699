#include <QApplication>
#include <QCheckBox>
#include <QFontDatabase>
#include <QFontInfo>
#include <QFontMetrics>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRawFont>
#include <QRegularExpression>
#include <QStyleOptionButton>
#include <QTest>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>
#include <optional>

#include <gtest/gtest.h>

#include "case_name.h"
#include "orbel_theme/dark_theme.h"
#include "orbel_theme/orbel_fonts.h"
#include "orbel_theme/orbel_theme.h"
#include "orbel_theme/text_theme.h"
#include "pages/form_fields.h"
#include "themes/apply_theme.h"
#include "themes/copyshop_theme.h"
#include "themes/neutral_theme.h"
#include "widgets/floating_button.h"

namespace quirevo {
namespace {

using test::PrintTo;

using namespace Qt::StringLiterals;

// The theme is given as a function, so filling the table before main() takes its address without
// building a theme.
struct ThemeCase {
    const char* name;
    const ThemeDefinition& (*definition)();
    QString shownAs;
    bool dark;
    QColor primary;
    QColor secondary;
    // False is a claim too: the theme must then use another family.
    bool sourceSans;
};

const ThemeCase kThemes[] = {
    {.name = "Orbel",
     .definition = orbelTheme,
     .shownAs = u"Orbel"_s,
     .dark = false,
     .primary = QColor(0xFA7268),
     .secondary = QColor(0x184A45),
     .sourceSans = true},
    {.name = "Dark",
     .definition = darkTheme,
     .shownAs = u"Orbel Dunkel"_s,
     .dark = true,
     .primary = QColor(0xFA7268),
     .secondary = QColor(0x184A45),
     .sourceSans = true},
    {.name = "Neutral",
     .definition = neutralTheme,
     .shownAs = u"Orbel Alternativ"_s,
     .dark = false,
     .primary = QColor(0x184A45),
     .secondary = QColor(0xA75D87),
     .sourceSans = true},
    {.name = "Copyshop",
     .definition = copyshopTheme,
     .shownAs = u"Dadevavarad"_s,
     .dark = false,
     .primary = QColor(0xD81B60),
     .secondary = QColor(0x00695C),
     .sourceSans = false},
};

// googletest finds this overload because it stands in the namespace of ThemeCase. Without it, a
// failure would print the row as raw bytes.
void PrintTo(const ThemeCase& row, std::ostream* os) {
    *os << row.name;
}

class Themes : public ::testing::TestWithParam<ThemeCase> {};

TEST_P(Themes, IdentifyingValues) {
    const auto& row = GetParam();
    const ThemeDefinition& theme = row.definition();
    EXPECT_EQ(theme.name, row.shownAs);
    EXPECT_EQ(theme.isDark(), row.dark);
    // Lightness runs from 0 to 255 and is split in the middle: a grey of 0x222222 has 34 and
    // counts as dark. Window and text must lie on opposite sides, so a palette with both dark or
    // both light fails one of these two checks.
    EXPECT_EQ(theme.palette.color(QPalette::Window).lightness() < 128, row.dark) << "the palette follows the base";
    EXPECT_EQ(theme.palette.color(QPalette::WindowText).lightness() > 128, row.dark);
    EXPECT_EQ(theme.primary, row.primary);
    EXPECT_EQ(theme.secondary, row.secondary);
    // Comparing two truth values lets one line demand the family in three rows and forbid it in
    // the Copyshop row.
    EXPECT_EQ(theme.fontFamily == kSourceSansPro, row.sourceSans);
    EXPECT_EQ(theme.textStyles.titleLarge.family == kSourceSansPro, row.sourceSans);
    // The addresses are compared, not the contents: a second call has to return the same object,
    // which is also what lets callers keep the reference.
    EXPECT_EQ(&row.definition(), &theme) << "built once and shared";
}

INSTANTIATE_TEST_SUITE_P(All, Themes, ::testing::ValuesIn(kThemes), test::CaseName());

TEST(TextTheme, TheOrbelThemesShareIt) {
    // Copyshop is left out, as it brings text styles of its own family.
    for (const ThemeDefinition* theme : {&orbelTheme(), &darkTheme(), &neutralTheme()}) {
        EXPECT_EQ(theme->textStyles.headlineMedium.pixelSize, 32);
        EXPECT_EQ(theme->textStyles.headlineMedium.weight, 800);
        // This holds for Dark as well: its definition keeps the near-black colour, and the light
        // headline that ApplyTheme expects arises when the theme is applied.
        EXPECT_EQ(theme->textStyles.headlineMedium.color, QColor(0x090909));
    }
    EXPECT_EQ(&textTheme(), &textTheme());
}

TEST(OrbelFonts, BothFamiliesAreAddressableAfterRegistering) {
    // An assertion, because without the fonts Qt would substitute another family and the checks
    // below would judge that one.
    ASSERT_TRUE(registerOrbelFonts());
    EXPECT_TRUE(registerOrbelFonts()) << "a second call is harmless";

    QFont icons(kUserAgentIcons.toString());
    // The raw font stands for the face that was really chosen, so its family name reveals a
    // substitution that the QFont, which repeats the request, would hide.
    const QRawFont raw = QRawFont::fromFont(icons);
    EXPECT_EQ(raw.familyName(), kUserAgentIcons);
    const QFontMetrics metrics(icons);
    for (char32_t codePoint :
         {user_agent_icon::safari, user_agent_icon::chrome, user_agent_icon::firefox, user_agent_icon::terminal}) {
        // The raw font answers for its own glyphs, the metrics for the QFont as text uses it. The
        // cast makes the code point print as a number, in hexadecimal.
        EXPECT_TRUE(raw.supportsCharacter(codePoint)) << std::hex << quint32(codePoint);
        EXPECT_TRUE(metrics.inFontUcs4(codePoint)) << std::hex << quint32(codePoint);
    }
    EXPECT_FALSE(raw.supportsCharacter(char32_t(0xF120))) << "the terminal moved to the private code point";
}

struct WeightCase {
    const char* name;
    int weight;
    QString style;
};

void PrintTo(const WeightCase& row, std::ostream* os) {
    *os << row.name;
}

class SourceSansWeights : public ::testing::TestWithParam<WeightCase> {};

TEST_P(SourceSansWeights, EachWeightHasItsOwnFace) {
    ASSERT_TRUE(registerOrbelFonts());
    QFont font(kSourceSansPro.toString());
    // The weight is a request. If a face is absent, Qt settles for a near one, and the style name
    // gives that away: 600 answered by the bold face would report "Bold" instead of "Semibold".
    font.setWeight(QFont::Weight(GetParam().weight));
    const QFontInfo info(font);
    // Comparing the beginning accepts family names that go on differently, such as "Source Sans
    // Pro" and "Source Sans 3".
    EXPECT_TRUE(info.family().startsWith(u"Source Sans"_s)) << info.family().toStdString();
    EXPECT_EQ(info.styleName(), GetParam().style);
}

INSTANTIATE_TEST_SUITE_P(Faces, SourceSansWeights,
                         ::testing::Values(WeightCase{"Regular", 400, u"Regular"_s},
                                           WeightCase{"Semibold", 600, u"Semibold"_s},
                                           WeightCase{"Bold", 700, u"Bold"_s}, WeightCase{"Black", 900, u"Black"_s}),
                         test::CaseName());

// A screen in miniature, built from the roles the themes style.
struct Sample {
    // The widgets start without a parent and get one when their layout is installed, so `window`
    // owns them and deletes them with itself. Object names and properties are set before the
    // window is shown, because style sheet selectors are matched when a widget is polished; a
    // property changed later would not restyle it by itself.
    Sample() {
        window.resize(360, 420);
        auto* layout = new QVBoxLayout(&window);
        layout->setContentsMargins(0, 0, 0, 0);
        topBar = new QWidget;
        topBar->setObjectName(u"topBar"_s);
        auto* barLayout = new QHBoxLayout(topBar);
        title = new QLabel(u"Aufträge"_s);
        title->setObjectName(u"topBarTitle"_s);
        barLayout->addWidget(title, 1);
        layout->addWidget(topBar);

        card = new QFrame;
        card->setProperty("card", true);
        // The height keeps the middle of the left edge well away from the corners.
        card->setMinimumHeight(90);
        auto* cardLayout = new QVBoxLayout(card);
        headline = new QLabel(u"Guthaben"_s);
        headline->setProperty("textStyle", u"headlineMedium"_s);
        cardLayout->addWidget(headline);
        auto* cardBox = new QHBoxLayout;
        // The side margins leave 16 pixels of bare window beside the card, where the background
        // can be read.
        cardBox->setContentsMargins(16, 16, 16, 0);
        cardBox->addWidget(card);
        layout->addLayout(cardBox);

        disabledFilled = new QPushButton(u"Drucken"_s);
        disabledFilled->setProperty("filled", true);
        disabledFilled->setEnabled(false);
        floating = new QPushButton(u"+"_s);
        floating->setProperty("floating", true);
        auto* buttons = new QHBoxLayout;
        buttons->setContentsMargins(16, 8, 16, 8);
        buttons->addWidget(disabledFilled);
        buttons->addStretch();
        buttons->addWidget(floating);
        layout->addLayout(buttons);
        layout->addStretch();

        snackBar = new QLabel(u"Gespeichert"_s);
        snackBar->setObjectName(u"snackBar"_s);
        layout->addWidget(snackBar);
    }

    // Showing the window polishes the widgets and runs the layouts, so positions and styles are
    // final when the image is taken. The wait is an EXPECT because an ASSERT cannot return from a
    // function with a result. Widget coordinates serve as image pixels, which presumes a device
    // pixel ratio of 1.
    QImage render() {
        window.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&window));
        return window.grab().toImage();
    }
    // The offset is relative to `w`; the image covers the whole window, hence the mapping.
    static QColor at(const QImage& image, QWidget* w, QPoint offset) {
        return image.pixelColor(w->mapTo(w->window(), offset));
    }
    // Halfway down the left edge, 4 pixels in, the point is inside the shape even where the
    // corners are fully rounded.
    static QColor middleLeft(const QImage& image, QWidget* w) { return at(image, w, {4, w->height() / 2}); }

    QWidget window;
    QWidget* topBar;
    QLabel* title;
    QFrame* card;
    QLabel* headline;
    QPushButton* disabledFilled;
    QPushButton* floating;
    QLabel* snackBar;
};

// The colours are given by position and share one type, so the compiler does not notice two
// swapped values in a row.
struct TraitCase {
    const char* name;
    const ThemeDefinition& (*definition)();
    QColor background;
    QColor topBar;
    bool centredTitle;
    QColor card;
    QColor snackBar;
    QColor floating;
    QColor disabledFilled; // invalid: not one of the theme's traits
    bool roundCards;       // corners of radius 8 or more
};

void PrintTo(const TraitCase& row, std::ostream* os) {
    *os << row.name;
}

class Traits : public ::testing::TestWithParam<TraitCase> {
protected:
    // The style sheet belongs to the application and would otherwise style the widgets of the
    // tests that follow.
    void TearDown() override { qApp->setStyleSheet({}); }
};

TEST_P(Traits, StyleReachesTheMarkedWidgets) {
    const auto& row = GetParam();
    // Applied before the sample exists, so its widgets are polished with this theme from the
    // start.
    applyTheme(row.definition());
    Sample sample;
    const QImage image = sample.render();

    // In a window of 360 by 420 this is the point (358, 250), inside the 16 pixels at the right
    // that neither the card nor the buttons reach.
    EXPECT_EQ(Sample::at(image, &sample.window, {sample.window.width() - 2, sample.window.height() / 2 + 40}),
              row.background);
    EXPECT_EQ(Sample::middleLeft(image, sample.topBar), row.topBar);
    EXPECT_EQ(bool(sample.title->alignment() & Qt::AlignHCenter), row.centredTitle);
    EXPECT_EQ(Sample::middleLeft(image, sample.card), row.card);
    // With radius 8 the arc is centred on (8, 8), and the outer corner of pixel (2, 2) is about
    // 8.5 away, so background shows through. With radius 4 the centre is (4, 4), the distance
    // about 2.8, and the pixel has the full card colour. This needs a card colour unlike the
    // background, which the four rows have.
    EXPECT_EQ(Sample::at(image, sample.card, {2, 2}) == row.card, !row.roundCards) << "corner";
    EXPECT_EQ(Sample::middleLeft(image, sample.snackBar), row.snackBar);
    EXPECT_EQ(Sample::middleLeft(image, sample.floating), row.floating);
    if (row.disabledFilled.isValid()) {
        EXPECT_EQ(Sample::middleLeft(image, sample.disabledFilled), row.disabledFilled);
    }
}

INSTANTIATE_TEST_SUITE_P(All, Traits,
                         ::testing::Values(TraitCase{.name = "Orbel",
                                                     .definition = orbelTheme,
                                                     .background = QColor(0xF6F3F2),
                                                     .topBar = QColor(0xFA7268),
                                                     .centredTitle = true,
                                                     .card = QColor(0xFFFFFF),
                                                     .snackBar = QColor(0x323232),
                                                     .floating = QColor(0xFA7268),
                                                     .disabledFilled = {},
                                                     .roundCards = true},
                                           TraitCase{.name = "Dark",
                                                     .definition = darkTheme,
                                                     .background = QColor(0x222222),
                                                     .topBar = QColor(0x090909),
                                                     .centredTitle = true,
                                                     .card = QColor(0x090909),
                                                     .snackBar = QColor(0x222222),
                                                     .floating = QColor(0xFA7268),
                                                     .disabledFilled = {},
                                                     .roundCards = true},
                                           TraitCase{.name = "Neutral",
                                                     .definition = neutralTheme,
                                                     .background = QColor(0xF3F5F4),
                                                     .topBar = QColor(0x184A45),
                                                     .centredTitle = true,
                                                     .card = QColor(0xFFFFFF),
                                                     .snackBar = QColor(0xA75D87),
                                                     .floating = QColor(0xA75D87),
                                                     .disabledFilled = {},
                                                     .roundCards = true},
                                           TraitCase{.name = "Copyshop",
                                                     .definition = copyshopTheme,
                                                     .background = QColor(0xFAFAFA),
                                                     .topBar = QColor(0xD81B60),
                                                     .centredTitle = false,
                                                     .card = QColor(0xFFFFFF),
                                                     .snackBar = QColor(0x323232),
                                                     .floating = QColor(0x00695C),
                                                     .disabledFilled = QColor(0x5F5F5F),
                                                     .roundCards = false}),
                         test::CaseName());

TEST(ApplyTheme, FontsAndTextRolesFollowTheTheme) {
    // Asked from the font database, since QApplication::font() may still hold the font of a theme
    // applied earlier.
    const QString systemFamily = QFontDatabase::systemFont(QFontDatabase::GeneralFont).family();
    applyTheme(copyshopTheme());
    EXPECT_EQ(QApplication::font().family(), systemFamily);

    applyTheme(orbelTheme());
    // QFontInfo tells which family was found, not merely which one was asked for.
    EXPECT_TRUE(QFontInfo(QApplication::font()).family().startsWith(u"Source Sans"_s));
    {
        // The block ends the sample before the next theme is applied, so the dark one is checked
        // on new widgets.
        Sample sample;
        // The image is not needed; rendering is what polishes the headline and gives it its font
        // and palette.
        sample.render();
        EXPECT_EQ(sample.headline->font().pixelSize(), 32);
        EXPECT_EQ(sample.headline->font().weight(), 800);
        EXPECT_EQ(sample.headline->palette().color(QPalette::WindowText), QColor(0x090909));
    }

    applyTheme(darkTheme());
    {
        Sample sample;
        sample.render();
        EXPECT_EQ(sample.headline->font().pixelSize(), 32);
        EXPECT_GT(sample.headline->palette().color(QPalette::WindowText).lightness(), 128)
            << "a near-black headline would vanish on the dark cards";
    }
    // There is no fixture to do this here. The checks above are EXPECTs, so a failure among them
    // does not skip the line.
    qApp->setStyleSheet({});
}

// WCAG 2 contrast, worked out here on its own rather than taken from the theme package.
double relativeLuminance(const QColor& c) {
    auto linear = [](double v) { return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
    return 0.2126 * linear(c.redF()) + 0.7152 * linear(c.greenF()) + 0.0722 * linear(c.blueF());
}

double contrastRatio(const QColor& a, const QColor& b) {
    const double la = relativeLuminance(a);
    const double lb = relativeLuminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// `top` painted over the opaque `below`.
QColor over(const QColor& top, const QColor& below) {
    const double a = top.alphaF();
    auto mix = [a](double t, double b) { return t * a + b * (1 - a); };
    return QColor::fromRgbF(float(mix(top.redF(), below.redF())), float(mix(top.greenF(), below.greenF())),
                            float(mix(top.blueF(), below.blueF())));
}

// Declarations of a style sheet by selector as written ("QPushButton:hover"), then by property.
using SheetRules = QMap<QString, QMap<QString, QString>>;

SheetRules parseSheet(const QString& sheet) {
    static const QRegularExpression rule(uR"(([^{}]+)\{([^{}]*)\})"_s);
    SheetRules rules;
    for (const QRegularExpressionMatch& match : rule.globalMatch(sheet)) {
        for (const QString& selector : match.captured(1).split(u',')) {
            for (const QString& declaration : match.captured(2).split(u';')) {
                const qsizetype colon = declaration.indexOf(u':');
                if (colon > 0) {
                    rules[selector.simplified()][declaration.left(colon).simplified()] =
                        declaration.mid(colon + 1).simplified();
                }
            }
        }
    }
    return rules;
}

// The colour a declaration's value names ("#7a7a7a", "2px solid #9a9a9a", "rgba(…)", "transparent"),
// or the ink of the image it points to.
std::optional<QColor> colourOf(const QString& value) {
    static const QRegularExpression hex(u"#[0-9a-fA-F]{6}\\b"_s);
    static const QRegularExpression rgba(uR"(rgba\((\d+), *(\d+), *(\d+), *(\d+)\))"_s);
    static const QRegularExpression url(uR"(url\(([^)]+)\))"_s);
    if (const auto m = rgba.match(value); m.hasMatch()) {
        return QColor(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt(), m.captured(4).toInt());
    }
    if (const auto m = hex.match(value); m.hasMatch()) {
        return QColor(m.captured());
    }
    if (value == u"transparent"_s) {
        return QColor(0, 0, 0, 0);
    }
    if (const auto m = url.match(value); m.hasMatch()) {
        const QImage image(m.captured(1));
        QColor ink;
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x) {
                const QColor c = image.pixelColor(x, y);
                if (!ink.isValid() || c.alpha() > ink.alpha()) {
                    ink = c;
                }
            }
        }
        if (ink.isValid()) {
            ink.setAlpha(255);
            return ink;
        }
    }
    return std::nullopt;
}

// A colour of the theme: a declaration of its style sheet, or a role of its palette.
struct Source {
    const char* selector = nullptr;
    const char* property = nullptr;
    QPalette::ColorRole role = QPalette::NoRole;
    QPalette::ColorGroup group = QPalette::Active;
};

Source sheet(const char* selector, const char* property) {
    return {selector, property};
}
Source role(QPalette::ColorRole which, QPalette::ColorGroup group = QPalette::Active) {
    return {nullptr, nullptr, which, group};
}

std::optional<QColor> resolve(const Source& source, const ThemeDefinition& theme, const SheetRules& rules) {
    if (!source.selector) {
        return theme.palette.color(source.group, source.role);
    }
    const QString value = rules.value(QString::fromLatin1(source.selector)).value(QString::fromLatin1(source.property));
    return value.isEmpty() ? std::nullopt : colourOf(value);
}

std::string describe(const Source& source) {
    if (source.selector) {
        return std::string(source.selector) + " { " + source.property + " }";
    }
    return "palette role " + std::to_string(int(source.role));
}

constexpr double kText = 4.5;
constexpr double kControl = 3.0;

struct ContrastCase {
    const char* name;
    Source front;               // a text's colour or a control's edge
    std::optional<Source> back; // what it is drawn on; none, or see-through: each surface shows
    double minimum;
    std::optional<Source> below = {}; // under a see-through back instead of the surfaces
};

// Where texts and controls without a background of their own stand.
const std::pair<const char*, Source> kSurfaces[] = {
    {"page", role(QPalette::Window)},
    {"card", sheet("QFrame[card=\"true\"]", "background")},
    {"dialog", sheet("QDialog", "background")},
    {"drawer", sheet("QWidget#drawer", "background")},
    {"bottom bar", sheet("QWidget#bottomBar", "background")},
};

class DarkThemeContrast : public ::testing::TestWithParam<ContrastCase> {};

TEST_P(DarkThemeContrast, ReachesTheLevel) {
    const ContrastCase& row = GetParam();
    const ThemeDefinition& theme = darkTheme();
    const SheetRules rules = parseSheet(theme.styleSheet);
    const std::optional<QColor> front = resolve(row.front, theme, rules);
    ASSERT_TRUE(front) << "no colour set: " << describe(row.front);
    std::optional<QColor> back;
    if (row.back) {
        back = resolve(*row.back, theme, rules);
        ASSERT_TRUE(back) << "no colour set: " << describe(*row.back);
    }
    QList<std::pair<const char*, Source>> belows;
    if (row.below) {
        belows.append({"its box", *row.below});
    } else {
        belows = QList<std::pair<const char*, Source>>(std::begin(kSurfaces), std::end(kSurfaces));
    }
    for (const auto& [where, source] : belows) {
        const std::optional<QColor> surface = resolve(source, theme, rules);
        ASSERT_TRUE(surface && surface->alpha() == 255) << describe(source);
        const QColor ground = back ? over(*back, *surface) : *surface;
        const QColor ink = over(*front, ground);
        EXPECT_GE(contrastRatio(ink, ground), row.minimum)
            << where << ": " << ink.name().toStdString() << " on " << ground.name().toStdString();
        if (back && back->alpha() == 255) {
            break; // the surface does not show
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    Texts, DarkThemeContrast,
    ::testing::Values(
        ContrastCase{"PageText", role(QPalette::WindowText), role(QPalette::Window), kText},
        ContrastCase{"FieldText", role(QPalette::Text), role(QPalette::Base), kText},
        ContrastCase{"Placeholder", role(QPalette::PlaceholderText), role(QPalette::Base), kText},
        ContrastCase{"DisabledText", role(QPalette::WindowText, QPalette::Disabled), {}, kText},
        ContrastCase{"DisabledFieldText", role(QPalette::Text, QPalette::Disabled), role(QPalette::Base), kText},
        ContrastCase{"ButtonText", role(QPalette::ButtonText), role(QPalette::Button), kText},
        ContrastCase{"SelectedText", role(QPalette::HighlightedText), role(QPalette::Highlight), kText},
        ContrastCase{"ToolTipPalette", role(QPalette::ToolTipText), role(QPalette::ToolTipBase), kText},
        ContrastCase{"ToolTip", sheet("QToolTip", "color"), sheet("QToolTip", "background"), kText},
        ContrastCase{"Link", role(QPalette::Link), {}, kText},
        ContrastCase{"VisitedLink", role(QPalette::LinkVisited), {}, kText},
        ContrastCase{"TopBarTitle", sheet("QWidget#topBar QLabel", "color"), sheet("QWidget#topBar", "background"),
                     kText},
        ContrastCase{"TopBarButtonPressed", sheet("QWidget#topBar QToolButton", "color"),
                     sheet("QWidget#topBar QToolButton:pressed", "background"), kText,
                     sheet("QWidget#topBar", "background")},
        ContrastCase{"BottomBarText", sheet("QWidget#bottomBar QLabel", "color"),
                     sheet("QWidget#bottomBar", "background"), kText},
        ContrastCase{"CardText", sheet("QFrame[card=\"true\"]", "color"), sheet("QFrame[card=\"true\"]", "background"),
                     kText},
        ContrastCase{"SnackBar", sheet("QLabel#snackBar", "color"), sheet("QLabel#snackBar", "background"), kText},
        ContrastCase{"ErrorText", sheet("QLabel[error=\"true\"]", "color"), {}, kText},
        ContrastCase{"ErrorTextInAField", sheet("QLabel[error=\"true\"]", "color"), role(QPalette::Base), kText},
        ContrastCase{"TextButton", sheet("QPushButton", "color"), sheet("QPushButton", "background"), kText},
        ContrastCase{"TextButtonHovered", sheet("QPushButton", "color"), sheet("QPushButton:hover", "background"),
                     kText},
        ContrastCase{"TextButtonPressed", sheet("QPushButton", "color"), sheet("QPushButton:pressed", "background"),
                     kText},
        ContrastCase{"TextButtonDisabled", sheet("QPushButton:disabled", "color"),
                     sheet("QPushButton:disabled", "background"), kText},
        ContrastCase{"FilledButton", sheet("QPushButton[filled=\"true\"]", "color"),
                     sheet("QPushButton[filled=\"true\"]", "background"), kText},
        ContrastCase{"FilledButtonHovered", sheet("QPushButton[filled=\"true\"]", "color"),
                     sheet("QPushButton[filled=\"true\"]:hover", "background"), kText},
        ContrastCase{"FilledButtonPressed", sheet("QPushButton[filled=\"true\"]", "color"),
                     sheet("QPushButton[filled=\"true\"]:pressed", "background"), kText},
        ContrastCase{"FilledButtonDisabled", sheet("QPushButton[filled=\"true\"]:disabled", "color"),
                     sheet("QPushButton[filled=\"true\"]:disabled", "background"), kText},
        ContrastCase{"FloatingButton", sheet("QPushButton[floating=\"true\"]", "color"),
                     sheet("QPushButton[floating=\"true\"]", "background"), kText},
        ContrastCase{"FloatingButtonPressed", sheet("QPushButton[floating=\"true\"]", "color"),
                     sheet("QPushButton[floating=\"true\"]:pressed", "background"), kText},
        ContrastCase{"FloatingButtonDisabled", sheet("QPushButton[floating=\"true\"]:disabled", "color"),
                     sheet("QPushButton[floating=\"true\"]:disabled", "background"), kText},
        ContrastCase{"LineEdit", sheet("QLineEdit", "color"), sheet("QLineEdit", "background"), kText},
        ContrastCase{"LineEditDisabled", sheet("QLineEdit:disabled", "color"), sheet("QLineEdit", "background"), kText},
        ContrastCase{"LineEditSelection", sheet("QLineEdit", "selection-color"),
                     sheet("QLineEdit", "selection-background-color"), kText},
        ContrastCase{"ComboBox", sheet("QComboBox", "color"), sheet("QComboBox", "background"), kText},
        ContrastCase{"ComboBoxList", sheet("QComboBox QAbstractItemView", "color"),
                     sheet("QComboBox QAbstractItemView", "background"), kText},
        ContrastCase{"ComboBoxListSelection", sheet("QComboBox QAbstractItemView", "selection-color"),
                     sheet("QComboBox QAbstractItemView", "selection-background-color"), kText,
                     sheet("QComboBox QAbstractItemView", "background")},
        ContrastCase{"Menu", sheet("QMenu", "color"), sheet("QMenu", "background"), kText},
        ContrastCase{"MenuItemSelected", sheet("QMenu", "color"), sheet("QMenu::item:selected", "background"), kText,
                     sheet("QMenu", "background")},
        ContrastCase{"MenuItemDisabled", sheet("QMenu::item:disabled", "color"), sheet("QMenu", "background"), kText},
        ContrastCase{"Tab", sheet("QTabBar::tab", "color"), sheet("QTabBar::tab", "background"), kText},
        ContrastCase{"TabSelected", sheet("QTabBar::tab:selected", "color"), sheet("QTabBar::tab", "background"),
                     kText},
        ContrastCase{"TabHovered", sheet("QTabBar::tab:hover", "color"), sheet("QTabBar::tab", "background"), kText}),
    test::CaseName());

INSTANTIATE_TEST_SUITE_P(
    Controls, DarkThemeContrast,
    ::testing::Values(
        ContrastCase{"ButtonEdge", sheet("QPushButton", "border"), {}, kControl},
        ContrastCase{"FocusedButtonEdge", sheet("QPushButton:focus", "border-color"), {}, kControl},
        ContrastCase{"LineEditEdge", sheet("QLineEdit", "border"), {}, kControl},
        ContrastCase{"LineEditEdgeOnItsField", sheet("QLineEdit", "border"), sheet("QLineEdit", "background"),
                     kControl},
        ContrastCase{"FocusedLineEditEdge", sheet("QLineEdit:focus", "border"), {}, kControl},
        ContrastCase{"ComboBoxEdge", sheet("QComboBox", "border"), {}, kControl},
        ContrastCase{"ComboBoxArrow", sheet("QComboBox::down-arrow", "image"), sheet("QComboBox", "background"),
                     kControl},
        ContrastCase{"SpinBoxEdge", sheet("QSpinBox", "border"), {}, kControl},
        ContrastCase{"CheckBoxEdge", sheet("QCheckBox::indicator", "border"), {}, kControl},
        ContrastCase{"CheckBoxEdgeOnItsFill", sheet("QCheckBox::indicator", "border"),
                     sheet("QCheckBox::indicator", "background"), kControl},
        ContrastCase{"FocusedCheckBoxEdge", sheet("QCheckBox::indicator:focus", "border-color"), {}, kControl},
        ContrastCase{"TickedCheckBox", sheet("QCheckBox::indicator:checked", "background"), {}, kControl},
        ContrastCase{"Tick", sheet("QCheckBox::indicator:checked", "image"),
                     sheet("QCheckBox::indicator:checked", "background"), kControl},
        ContrastCase{"SelectedTabLine", sheet("QTabBar::tab:selected", "border-bottom-color"), {}, kControl},
        ContrastCase{"ScrollBarHandle", sheet("QScrollBar::handle", "background"), {}, kControl}),
    test::CaseName());

// A colour of a text role stays only where it reads; elsewhere the role takes the theme's text colour.
TEST(DarkThemeColours, TextRolesKeepOnlyColoursThatRead) {
    const ThemeDefinition& theme = darkTheme();
    const SheetRules rules = parseSheet(theme.styleSheet);
    for (auto it = rules.cbegin(); it != rules.cend(); ++it) {
        if (!it.key().startsWith(u"QLabel[textStyle="_s) || !it.value().contains(u"color"_s)) {
            continue;
        }
        const std::optional<QColor> colour = colourOf(it.value().value(u"color"_s));
        ASSERT_TRUE(colour) << it.key().toStdString();
        for (const auto& [where, source] : kSurfaces) {
            EXPECT_GE(contrastRatio(*colour, *resolve(source, theme, rules)), kText)
                << it.key().toStdString() << " on the " << where;
        }
    }
}

// The style sheet reaches the widgets: a check box's edge on a dark card, a form's error line.
TEST(DarkThemeColours, MarkedWidgetsShowTheColours) {
    applyTheme(darkTheme());
    QWidget window;
    window.resize(300, 200);
    auto* layout = new QVBoxLayout(&window);
    QFrame* card = makeCard(&window, 280);
    auto* cardLayout = new QVBoxLayout(card);
    auto* box = new QCheckBox(u"A3"_s);
    cardLayout->addWidget(box);
    const FormField field = addFormField(card, cardLayout, u"code"_s, u"Code"_s);
    showFieldError(field.error, u"Code benötigt"_s);
    layout->addWidget(card);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    const QImage image = window.grab().toImage();

    QStyleOptionButton option;
    option.initFrom(box);
    const QRect indicator = box->style()->subElementRect(QStyle::SE_CheckBoxIndicator, &option, box);
    const QColor cardColour = Sample::at(image, card, {card->width() / 2, 2});
    const QColor edge = Sample::at(image, box, {indicator.left() + 1, indicator.center().y()});
    EXPECT_GE(contrastRatio(edge, cardColour), kControl)
        << edge.name().toStdString() << " on " << cardColour.name().toStdString();
    EXPECT_GE(contrastRatio(field.error->palette().color(QPalette::WindowText), cardColour), kText);
    qApp->setStyleSheet({});
}

// The floating button's symbol is drawn in the colour its theme gives it, also after a switch.
TEST(DarkThemeColours, FloatingSymbolTakesTheThemesColour) {
    const auto symbolColour = [](const QPushButton& button) {
        const QImage symbol = button.icon().pixmap(button.iconSize()).toImage();
        QColor strongest(Qt::transparent);
        for (int y = 0; y < symbol.height(); ++y) {
            for (int x = 0; x < symbol.width(); ++x) {
                if (symbol.pixelColor(x, y).alpha() > strongest.alpha()) {
                    strongest = symbol.pixelColor(x, y);
                }
            }
        }
        strongest.setAlpha(255);
        return strongest;
    };
    applyTheme(darkTheme());
    QWidget window;
    QPushButton* button = makeFloatingButton(&window, u"upload"_s, icons::Material::upload, u"Hochladen"_s);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    EXPECT_EQ(symbolColour(*button), darkTheme().look.onFloating);
    EXPECT_GE(contrastRatio(symbolColour(*button), darkTheme().look.floating), kText);

    applyTheme(orbelTheme());
    EXPECT_EQ(symbolColour(*button), orbelTheme().look.onFloating);
    qApp->setStyleSheet({});
}

} // namespace
} // namespace quirevo
