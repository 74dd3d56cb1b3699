#include <QImage>
#include <atomic>
#include <stdexcept>

#include <gtest/gtest.h>

#include "case_name.h"
#include "pdf_creation/csv_document.h"
#include "pdf_creation/pdf_fonts.h"
#include "pdf_creation/pdf_parts.h"
#include "pdf_creation/text_document.h"
#include "pdf_readers.h"

namespace quirevo {
namespace {

using test::PrintTo;

using namespace Qt::StringLiterals;
using test::PdfDocument;

// Paragraphs of every length: empty ones, Windows line ends, and one longer than a page, so that
// parts begin in the middle of pages and of paragraphs.
QString mixedText() {
    QString text;
    const QString sentence = u"Grüße aus der Druckerei, Seite für Seite gemäß Auftrag. "_s;
    for (int i = 0; i < 60; ++i) {
        // The two remainders vary independently: i = 0 gives an empty paragraph with \r\n, i = 7
        // an empty one with a bare \n, and i = 20 six sentences with \r\n.
        text += sentence.repeated(i % 7) + (i % 5 == 0 ? u"\r\n"_s : u"\n"_s);
        if (i == 20) {
            text += sentence.repeated(90) + u'\n';
        }
    }
    return text;
}

// Rows of the journal's form with cells that wrap and cells with line breaks among them.
QString mixedTable() {
    QString csv;
    for (int i = 1; i <= 260; ++i) {
        QString description = u"Druck %1 Seiten"_s.arg(i);
        if (i % 17 == 0) {
            // The quotes keep the line break and the comma inside one field, so i = 17 still gives
            // a row of three cells.
            description = u"\"Zwei\r\nZeilen, %1\""_s.arg(i);
        } else if (i % 23 == 0) {
            description = u"Sehr langer Text "_s.repeated(12);
        }
        csv += u"-%1.5,%2,2024-03-%3 10:00\r\n"_s.arg(i).arg(description).arg(1 + i % 28);
    }
    return csv;
}

// Too many columns for the cell size, under a title longer than a page.
QString wideTable() {
    QString csv;
    for (int row = 1; row <= 200; ++row) {
        QStringList cells;
        for (int column = 0; column < 16; ++column) {
            cells.append(row % 9 == 0 && column == 3 ? u"Zelle mit viel Text"_s : QString::number(1000 + row + column));
        }
        csv += cells.join(u',') + u"\r\n"_s;
    }
    return csv;
}

QString longTitle() {
    QString title;
    for (int i = 1; i <= 400; ++i) {
        title += u"Überschrift %1 "_s.arg(i);
    }
    return title;
}

struct PartsCase {
    const char* name;
    std::function<QByteArray(int parts)> build;
};

class PdfParts : public ::testing::TestWithParam<PartsCase> {};

// Parts are laid out apart and joined; whatever their number, a reader must see the same pages.
TEST_P(PdfParts, PagesLookTheSameWhateverTheNumberOfParts) {
    const PdfDocument whole(GetParam().build(1));
    ASSERT_EQ(whole.check().exitCode, 0);
    // A shorter document would leave little to divide among 3 parts, and the comparison would
    // prove little.
    ASSERT_GE(whole.pageCount(), 5);
    for (const int parts : {2, 3}) {
        const PdfDocument joined(GetParam().build(parts));
        EXPECT_EQ(joined.check().exitCode, 0) << joined.check().out.toStdString();
        // Fatal, because the render loop below counts by whole and would ask joined for pages it
        // lacks.
        ASSERT_EQ(joined.pageCount(), whole.pageCount()) << parts << " parts";
        EXPECT_EQ(joined.text(), whole.text()) << parts << " parts";
        // The trailing space ends the name, so DejaVuSans-Bold alone would not match.
        EXPECT_TRUE(joined.fonts().contains(u"DejaVuSans "_s)) << joined.fonts().toStdString();
        for (int page = 1; page <= whole.pageCount(); ++page) {
            EXPECT_EQ(joined.render(page, 40), whole.render(page, 40)) << "page " << page << ", " << parts << " parts";
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    All, PdfParts,
    ::testing::Values(PartsCase{"Text",
                                [](int parts) {
                                    return buildTextDocument(mixedText(), pdfFontFamily(PdfFont::Proportional), parts);
                                }},
                      PartsCase{"Table",
                                [](int parts) {
                                    return buildCsvDocument(mixedTable(), u"Journal"_s,
                                                            {u"Betrag in Euro"_s, u"Beschreibung"_s, u"Zeit"_s},
                                                            pdfFontFamily(PdfFont::Proportional), parts);
                                }},
                      PartsCase{"WideTableUnderALongTitle",
                                [](int parts) {
                                    return buildCsvDocument(wideTable(), longTitle(), {},
                                                            pdfFontFamily(PdfFont::Proportional), parts);
                                }}),
    test::CaseName());

TEST(PdfParts, AFailingPartFailsTheWholeAndReleasesTheOthers) {
    for (const int failing : {0, 1, 2}) {
        std::atomic<int> finished = 0;
        try {
            pdf::runParts(3, [&](int part, pdf::PartSync& sync) {
                // Every part gets past one meeting before the failure, so the others are stopped
                // at the second, in the middle of their work.
                sync.sync();
                if (part == failing) {
                    throw std::runtime_error("part " + std::to_string(part));
                }
                sync.sync(); // would wait for ever for the failed part
                ++finished;
            });
            ADD_FAILURE() << "no error";
        } catch (const std::runtime_error& e) {
            // The caller must get the failing part's own error, not one that comes from stopping
            // the others.
            EXPECT_EQ(std::string(e.what()), "part " + std::to_string(failing));
        }
        EXPECT_EQ(finished, 0);
    }
}

TEST(PdfParts, TableErrorsStayTheSameInParts) {
    // After 300 short rows, row 301 holds a quoted cell of 90 lines; with 2 parts the message must
    // still count rows from the start of the table.
    const QString csv = u"1,x\r\n"_s.repeated(300) + u"2,\""_s + u"Zeile\r\n"_s.repeated(90) + u"\",x"_s;
    for (const int parts : {1, 2}) {
        try {
            buildCsvDocument(csv, u"T"_s, {}, pdfFontFamily(PdfFont::Proportional), parts);
            ADD_FAILURE() << parts << " parts: no error";
        } catch (const std::runtime_error& e) {
            EXPECT_EQ(std::string(e.what()), "table row 301 is higher than a page") << parts << " parts";
        }
    }
}

} // namespace
} // namespace quirevo
