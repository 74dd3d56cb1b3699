#include <stdexcept>

#include <gtest/gtest.h>

#include "case_name.h"
#include "pdf_creation/pdf_fonts.h"
#include "pdf_creation/pdf_object_writer.h"
#include "pdf_creation/text_document.h"
#include "pdf_readers.h"

namespace quirevo {
namespace {

using namespace Qt::StringLiterals;
using test::PdfDocument;
using test::PrintTo;

struct NumberCase {
    const char* name;
    double value;
    int decimals;
    const char* written;
};

class PdfNumbers : public ::testing::TestWithParam<NumberCase> {};

// Every coordinate of a page goes through here; a stray sign or a lost zero moves what is drawn.
TEST_P(PdfNumbers, AreWrittenShortAndExact) {
    QByteArray out = "x ";
    pdf::appendNumber(out, GetParam().value, GetParam().decimals);
    EXPECT_EQ(out, QByteArray("x ") + GetParam().written);
}

INSTANTIATE_TEST_SUITE_P(All, PdfNumbers,
                         ::testing::Values(NumberCase{"Zero", 0, 3, "0"}, NumberCase{"TinyNegative", -0.0004, 3, "0"},
                                           NumberCase{"TrailingZerosDropped", 1.5, 3, "1.5"},
                                           NumberCase{"Rounded", 12.34567, 3, "12.346"},
                                           NumberCase{"ZeroInTheFraction", 7.05, 3, "7.05"},
                                           NumberCase{"NegativeBelowOne", -0.25, 3, "-0.25"},
                                           NumberCase{"PageHeight", 841.8898, 4, "841.8898"},
                                           NumberCase{"Whole", -143.4, 0, "-143"},
                                           NumberCase{"Large", 1000000.5, 1, "1000000.5"}),
                         test::CaseName());

TEST(PdfObjectWriter, RefusesToEndAFileWithAnObjectMissingOrWrittenTwice) {
    pdf::PdfObjectWriter missing;
    const int catalog = missing.reserve();
    missing.reserve();
    missing.object(catalog, "<< /Type /Catalog >>");
    EXPECT_THROW(missing.finish(catalog, 0), std::logic_error);

    pdf::PdfObjectWriter twice;
    const int only = twice.reserve();
    twice.object(only, "<< >>");
    EXPECT_THROW(twice.object(only, "<< >>"), std::logic_error);
    EXPECT_THROW(twice.object(only + 1, "<< >>"), std::logic_error);
}

struct CopyCase {
    const char* name;
    QString text;
    QStringList copied; // each must come out of the PDF as it is
    PdfFont font = PdfFont::Proportional;
};

class PdfTextCopies : public ::testing::TestWithParam<CopyCase> {};

// Glyphs are written by number; what a reader copies out comes from the map of each glyph to its
// text, learnt from the layout, including glyphs that stand for several letters or for a letter's
// form in its word.
TEST_P(PdfTextCopies, AsTheLettersWrittenIn) {
    const PdfDocument pdf(buildTextDocument(GetParam().text, pdfFontFamily(GetParam().font), 1));
    ASSERT_EQ(pdf.check().exitCode, 0) << pdf.check().out.toStdString();
    const QString copied = pdf.text();
    for (const QString& expected : GetParam().copied) {
        EXPECT_TRUE(copied.contains(expected)) << expected.toStdString() << " not in: " << copied.toStdString();
    }
    for (const QChar ligature : {QChar(0xFB00), QChar(0xFB01), QChar(0xFB02), QChar(0xFB03), QChar(0xFB04)}) {
        EXPECT_FALSE(copied.contains(ligature)) << copied.toStdString();
    }
}

INSTANTIATE_TEST_SUITE_P(
    All, PdfTextCopies,
    ::testing::Values(
        CopyCase{"Ligatures",
                 u"Öffnung fließt affig, Effizienz und Schiff"_s,
                 {u"Öffnung fließt affig, Effizienz und Schiff"_s}},
        // Their glyph numbers hold the bytes a literal string must escape: ( ) \ and a carriage return.
        CopyCase{"GlyphCodesThatNeedEscaping", u"EFy* (a) \\ EEFFyy**"_s, {u"EFy* (a) \\ EEFFyy**"_s}},
        CopyCase{"ArabicJoinedForms", u"مرحبا بالعالم"_s, {u"مرحبا بالعالم"_s}},
        CopyCase{"Hebrew", u"שלום עולם"_s, {u"שלום עולם"_s}},
        CopyCase{"BeyondTheBasicPlane", u"Gut gemacht 😀 danke"_s, {u"😀"_s, u"danke"_s}},
        CopyCase{"GreekAndCyrillic", u"Αλφα Βήτα Привет"_s, {u"Αλφα Βήτα Привет"_s}},
        CopyCase{"MissingGlyphKeepsTheRest", u"Zeichen 中 fehlt"_s, {u"Zeichen"_s, u"fehlt"_s}},
        // Shaping draws invisible characters with the space glyph; the spaces after
        // them must still copy out as spaces, and the invisible ones as nothing.
        CopyCase{"ZeroWidthSpaceBeforeTheFirstSpace", u"a\u200Bb c d"_s, {u"ab c d"_s}},
        CopyCase{"ZeroWidthSpaceOnALineWithoutSpaces", u"a\u200Bb\nSuche c d hier"_s, {u"ab"_s, u"Suche c d hier"_s}},
        CopyCase{"MarksOfDirection", u"x\u200Ey\u200Fz\nSuche c d hier"_s, {u"xyz"_s, u"c d hier"_s}},
        CopyCase{"ByteOrderMarkInsideTheText",
                 u"\uFEFFAnfang\uFEFFEnde\nSuche c d hier"_s,
                 {u"AnfangEnde"_s, u"Suche c d hier"_s}},
        CopyCase{"WordJoinerAndZeroWidthJoiner",
                 u"Wort\u2060Fuge\u200Dx\nSuche c d hier"_s,
                 {u"WortFugex"_s, u"Suche c d hier"_s}},
        CopyCase{
            "InvisiblesAroundASpace", u"ab\u200C\u200D cd\u200B\nSuche c d hier"_s, {u"ab cd"_s, u"Suche c d hier"_s}},
        CopyCase{"MonospacedZeroWidthSpace",
                 u"a\u200Bb\nSuche c d hier"_s,
                 {u"ab"_s, u"Suche c d hier"_s},
                 PdfFont::Monospaced},
        CopyCase{"MonospacedByteOrderMark",
                 u"\uFEFFab\nSuche c d hier"_s,
                 {u"ab"_s, u"Suche c d hier"_s},
                 PdfFont::Monospaced}),
    test::CaseName());

TEST(PdfTextFonts, OnlyTheGlyphsDrawnAreEmbedded) {
    const PdfDocument pdf(buildTextDocument(u"Hallo"_s, pdfFontFamily(PdfFont::Proportional), 1));
    const QStringList lines = pdf.fonts().split(u'\n').mid(2).filter(u"DejaVuSans"_s);
    ASSERT_EQ(lines.size(), 1) << pdf.fonts().toStdString();
    const QStringList columns = lines[0].split(u' ', Qt::SkipEmptyParts);
    // name, type (two words), encoding, embedded, subset, unicode, object, generation
    EXPECT_EQ(columns[columns.size() - 4], u"yes"_s) << "not a subset: " << lines[0].toStdString();
    EXPECT_EQ(columns[columns.size() - 3], u"yes"_s) << "no text map: " << lines[0].toStdString();
    // The whole font is some 750 kB.
    QFile file(pdf.path());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_LT(file.size(), 40'000);
}

} // namespace
} // namespace quirevo
