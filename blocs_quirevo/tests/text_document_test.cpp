#include <QFile>
#include <optional>

#include <gtest/gtest.h>

#include "case_name.h"
#include "pdf_creation/pdf_fonts.h"
#include "pdf_creation/text_decoding.h"
#include "pdf_creation/text_document.h"
#include "pdf_readers.h"

namespace quirevo {
namespace {

using namespace Qt::StringLiterals;
using test::PdfDocument;
using test::PdfWord;
using test::PrintTo;

constexpr double kMargin = 56.69;
constexpr double kRightEdge = 595.28 - kMargin;

QByteArray fixture(const QString& name) {
    QFile file(u":/text/"_s + name);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << name.toStdString();
    return file.readAll();
}

QByteArray textPdf(const QString& text, int parts = 1) {
    return buildTextDocument(text, pdfFontFamily(PdfFont::Proportional), parts);
}

// ---- Reading text files ----

struct DecodingCase {
    const char* name;
    QString file;     // in the tests' data; or
    QByteArray bytes; // given here
    std::optional<QString> text;
};

class TextFiles : public ::testing::TestWithParam<DecodingCase> {};

TEST_P(TextFiles, AreReadAsTheirBytesSayAndPrintAsRead) {
    const DecodingCase& row = GetParam();
    const QByteArray bytes = row.file.isEmpty() ? row.bytes : fixture(row.file);
    const std::optional<QString> text = decodeTextFile(bytes);
    ASSERT_EQ(text.has_value(), row.text.has_value()) << text.value_or(QString()).toStdString();
    if (!text) {
        return;
    }
    EXPECT_EQ(*text, *row.text);
    if (row.file.isEmpty()) {
        return;
    }
    const PdfDocument pdf(textPdf(*text));
    ASSERT_EQ(pdf.check().exitCode, 0) << pdf.check().out.toStdString();
    const QString copied = pdf.text().simplified();
    for (const QString& line : row.text->split(QRegularExpression(u"[\r\n]+"_s), Qt::SkipEmptyParts)) {
        EXPECT_TRUE(copied.contains(line.simplified())) << line.toStdString() << " not in: " << copied.toStdString();
    }
}

INSTANTIATE_TEST_SUITE_P(
    All, TextFiles,
    ::testing::Values(
        DecodingCase{"Utf16LittleEndianFromNotepad",
                     u"notepad_utf16le.txt"_s,
                     {},
                     u"Einkaufsliste\r\nÄpfel, Öl, Müsli\r\nGrüße von Anna – bis morgen\r\n"_s},
        DecodingCase{"Utf16BigEndian", u"utf16be.txt"_s, {}, u"Größe: 42 cm\nΑλφα und Привет\n"_s},
        DecodingCase{"Utf32LittleEndian", u"utf32le.txt"_s, {}, u"Maße in mm\nEmoji 😀 bleibt\n"_s},
        DecodingCase{"Utf32BigEndian", u"utf32be.txt"_s, {}, u"Maße in mm\nEmoji 😀 bleibt\n"_s},
        DecodingCase{"Utf8WithItsMark", u"utf8_bom.txt"_s, {}, u"Zeile mit BOM: Übung\n"_s},
        DecodingCase{"GermanWindows1252",
                     u"windows1252_german.txt"_s,
                     {},
                     u"Sehr geehrte Damen und Herren,\r\nbitte „Anführungszeichen“ und ‚halbe‘ beachten – das kostet "
                     u"5 € … Œuvre, Straße.\r\n"_s},
        DecodingCase{"Utf8WithOneStrayByte",
                     u"utf8_stray_byte.txt"_s,
                     {},
                     u"Grüße au\uFFFDs Köln, Übermaß an Äpfeln und Öl.\n"_s},
        DecodingCase{"BinaryIsNoText", u"binary.gz"_s, {}, std::nullopt}, DecodingCase{"Empty", {}, {}, u""_s},
        DecodingCase{"Latin1ReadsAsItself", {}, u"Grüße aus Köln"_s.toLatin1(), u"Grüße aus Köln"_s},
        DecodingCase{"UndefinedWindowsBytesKeepTheirCodes",
                     {},
                     "a\x81g\x8Dh\x8Fi\x90j\x9Dk",
                     u"a\u0081g\u008Dh\u008Fi\u0090j\u009Dk"_s},
        DecodingCase{"OneBadInThreeStaysUtf8",
                     {},
                     "Gr\xC3\xBC\xC3\x9F"
                     "e\xC3",
                     u"Grüße\uFFFD"_s},
        DecodingCase{"MoreBadThanThatIsWindows1252", {}, "\xC3\xA4 \xE4\xF6\xFC", u"Ã¤ äöü"_s},
        DecodingCase{"BadSequencesAreReplacedByTheirLongestStart",
                     {},
                     "\xC3\xA4\xC3\xB6\xC3\xBC\xC3\xA4\xE2\x82 \xF0\x9F\x98\x80 \xFF",
                     u"äöüä\uFFFD 😀 \uFFFD"_s},
        DecodingCase{"EncodedSurrogateIsThreeBadBytes",
                     {},
                     "\xED\xA0\x80" + u"äöüäöü"_s.toUtf8(),
                     u"\uFFFD\uFFFD\uFFFDäöüäöü"_s},
        DecodingCase{"NulOutsideUtf16IsBinary", {}, QByteArray("Text\0mit Null", 13), std::nullopt},
        DecodingCase{"NulBehindAUtf8MarkIsBinary", {}, QByteArray("\xEF\xBB\xBFText\0", 8), std::nullopt},
        DecodingCase{"NulCharacterInUtf16IsBinary", {}, QByteArray("\xFF\xFEz\0\0\0", 6), std::nullopt},
        DecodingCase{"CutOffUtf16", {}, QByteArray("\xFE\xFF\0a\0", 5), u"a\uFFFD"_s}),
    test::CaseName());

// ---- Lines and pages ----

struct LineEndCase {
    const char* name;
    QString text;
    QString sameAs; // with line feeds only
};

class TextLineEnds : public ::testing::TestWithParam<LineEndCase> {};

TEST_P(TextLineEnds, EachEndALine) {
    const PdfDocument pdf(textPdf(GetParam().text));
    ASSERT_EQ(pdf.check().exitCode, 0) << pdf.check().out.toStdString();
    const QList<PdfWord> words = pdf.words();
    const QList<PdfWord> expected = PdfDocument(textPdf(GetParam().sameAs)).words();
    ASSERT_EQ(words.size(), expected.size()) << pdf.text().toStdString();
    for (qsizetype i = 0; i < words.size(); ++i) {
        EXPECT_EQ(words[i].text, expected[i].text);
        EXPECT_NEAR(words[i].box.top(), expected[i].box.top(), 0.01) << words[i].text.toStdString();
        EXPECT_NEAR(words[i].box.left(), expected[i].box.left(), 0.01) << words[i].text.toStdString();
    }
}

INSTANTIATE_TEST_SUITE_P(
    All, TextLineEnds,
    ::testing::Values(LineEndCase{"CrLf", u"eins zwei\r\ndrei\r\n\r\nvier"_s, u"eins zwei\ndrei\n\nvier"_s},
                      LineEndCase{"CrAlone", u"eins zwei\rdrei\r\rvier"_s, u"eins zwei\ndrei\n\nvier"_s},
                      LineEndCase{"Mixed", u"a\r\nb\nc\rd\n\re\r"_s, u"a\nb\nc\nd\n\ne\n"_s}),
    test::CaseName());

struct FormFeedCase {
    const char* name;
    QString text;
    QStringList pages; // the words of each page
    int parts = 1;
};

class TextFormFeeds : public ::testing::TestWithParam<FormFeedCase> {};

TEST_P(TextFormFeeds, StartANewPageButNeverAnEmptyOne) {
    const PdfDocument pdf(textPdf(GetParam().text, GetParam().parts));
    ASSERT_EQ(pdf.check().exitCode, 0) << pdf.check().out.toStdString();
    ASSERT_EQ(pdf.pageCount(), GetParam().pages.size()) << pdf.text().toStdString();
    const QList<PdfWord> words = pdf.words();
    ASSERT_FALSE(words.isEmpty());
    for (int page = 1; page <= pdf.pageCount(); ++page) {
        EXPECT_EQ(pdf.text(page).simplified(), GetParam().pages[page - 1]) << "page " << page;
        const auto first = std::find_if(words.begin(), words.end(), [&](const PdfWord& w) { return w.page == page; });
        ASSERT_NE(first, words.end());
        EXPECT_NEAR(first->box.top(), words.first().box.top(), 0.01) << "page " << page << " begins at its top";
    }
}

INSTANTIATE_TEST_SUITE_P(
    All, TextFormFeeds,
    ::testing::Values(
        FormFeedCase{"InsideALine", u"Seite eins\fSeite zwei"_s, {u"Seite eins"_s, u"Seite zwei"_s}},
        FormFeedCase{"OnALineOfItsOwn", u"eins\r\n\f\r\nzwei\r\ndrei"_s, {u"eins"_s, u"zwei drei"_s}},
        FormFeedCase{"AtTheEnd", u"eins\n\f"_s, {u"eins"_s}}, FormFeedCase{"AtTheStart", u"\feins"_s, {u"eins"_s}},
        FormFeedCase{"TwoInARow", u"eins\f\fzwei"_s, {u"eins"_s, u"zwei"_s}},
        FormFeedCase{"LaidOutInParts", u"eins\n\fzwei\n\fdrei\nvier"_s, {u"eins"_s, u"zwei"_s, u"drei vier"_s}, 3}),
    test::CaseName());

// ---- Lines without break opportunities ----

QString hex(int length) {
    QString text;
    for (int i = 0; text.size() < length; ++i) {
        text += QString::number(static_cast<quint32>(i) * 2654435761u, 16);
    }
    text.truncate(length);
    return text;
}

struct LongLineCase {
    const char* name;
    QString text;
};

class TextLongLines : public ::testing::TestWithParam<LongLineCase> {};

// Broken anywhere, but not a character lost or added, each line as full as it can be.
TEST_P(TextLongLines, AreBrokenAtTheMarginKeepingEveryCharacter) {
    const PdfDocument pdf(textPdf(GetParam().text));
    ASSERT_EQ(pdf.check().exitCode, 0) << pdf.check().out.toStdString();
    const QList<PdfWord> words = pdf.words();
    ASSERT_GT(words.size(), 3);
    QString copied;
    for (qsizetype i = 0; i < words.size(); ++i) {
        const PdfWord& w = words[i];
        copied += w.text;
        EXPECT_GE(w.box.left(), kMargin - 0.5) << w.text.toStdString();
        EXPECT_LE(w.box.right(), kRightEdge + 0.5) << w.text.toStdString();
        const bool lineEnd = i + 1 == words.size() || words[i + 1].box.top() > w.box.top() + 1;
        if (lineEnd && i + 1 < words.size() && w.text.size() > 40) {
            EXPECT_GT(w.box.right(), kRightEdge - 10) << "a piece of the long line ends at the margin";
        }
    }
    EXPECT_EQ(copied, QString(GetParam().text).remove(u' '));
}

INSTANTIATE_TEST_SUITE_P(
    All, TextLongLines,
    ::testing::Values(LongLineCase{"HexWithoutSpaces", hex(20'000)},
                      LongLineCase{"HexBetweenWords", u"Anfang "_s + hex(6'000) + u" Ende danach"_s},
                      LongLineCase{"TwoRunsInOneParagraph", hex(1'500) + u" Mitte "_s + hex(4'500)}),
    test::CaseName());

} // namespace
} // namespace quirevo
