/*
 * Checks the themes in two ways: as plain definitions, whose names, colours and fonts are compared
 * with tables, and as pixels of a small window styled by them. For the pixels, applyTheme()
 * changes the application, a Sample is built and shown, and colours are read from its grabbed
 * image at points chosen to miss text and edges. The style sheet is shared by the whole process,
 * so the tests that set it clear it at the end. The font tests register the bundled fonts first
 * and then ask Qt which face it really picked.
 */
#include <QApplication>
#include <QFontDatabase>
#include <QFontInfo>
#include <QFontMetrics>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRawFont>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include "case_name.h"
#include "orbel_theme/dark_theme.h"
#include "orbel_theme/orbel_fonts.h"
#include "orbel_theme/orbel_theme.h"
#include "orbel_theme/text_theme.h"
#include "themes/apply_theme.h"
#include "themes/copyshop_theme.h"
#include "themes/neutral_theme.h"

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

// QColor ignores the alpha byte of a QRgb and is opaque, so six digits are enough: 0xFA7268 is red
// 250, green 114, blue 104.
const ThemeCase kThemes[] = {
    {"Orbel", orbelTheme, u"Orbel"_s, false, QColor(0xFA7268), QColor(0x184A45), true},
    {"Dark", darkTheme, u"Orbel Dunkel"_s, true, QColor(0xFA7268), QColor(0x184A45), true},
    {"Neutral", neutralTheme, u"Orbel Alternativ"_s, false, QColor(0x184A45), QColor(0xA75D87), true},
    {"Copyshop", copyshopTheme, u"Dadevavarad"_s, false, QColor(0xD81B60), QColor(0x00695C), false},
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

// An empty {} in the place of the disabled button makes an invalid QColor, which skips that check.
// The floating button follows the primary colour in Orbel and Dark, but the secondary one in
// Neutral and Copyshop.
INSTANTIATE_TEST_SUITE_P(All, Traits,
                         ::testing::Values(TraitCase{"Orbel",
                                                     orbelTheme,
                                                     QColor(0xF6F3F2),
                                                     QColor(0xFA7268),
                                                     true,
                                                     QColor(0xFFFFFF),
                                                     QColor(0x323232),
                                                     QColor(0xFA7268),
                                                     {},
                                                     true},
                                           TraitCase{"Dark",
                                                     darkTheme,
                                                     QColor(0x222222),
                                                     QColor(0x090909),
                                                     true,
                                                     QColor(0x090909),
                                                     QColor(0x222222),
                                                     QColor(0xFA7268),
                                                     {},
                                                     true},
                                           TraitCase{"Neutral",
                                                     neutralTheme,
                                                     QColor(0xF3F5F4),
                                                     QColor(0x184A45),
                                                     true,
                                                     QColor(0xFFFFFF),
                                                     QColor(0xA75D87),
                                                     QColor(0xA75D87),
                                                     {},
                                                     true},
                                           TraitCase{"Copyshop", copyshopTheme, QColor(0xFAFAFA), QColor(0xD81B60),
                                                     false, QColor(0xFFFFFF), QColor(0x323232), QColor(0x00695C),
                                                     QColor(0x5F5F5F), false}),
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

} // namespace
} // namespace quirevo
