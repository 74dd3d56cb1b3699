#include "csv_document.h"

#include <QFontMetricsF>
#include <QHash>
#include <QTextLayout>
#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <numeric>
#include <optional>
#include <stdexcept>
#include <vector>

#include "csv_reader.h"
#include "page_setup.h"
#include "pdf_document_writer.h"
#include "pdf_fonts.h"
#include "pdf_glyph_line.h"
#include "pdf_layout_device.h"
#include "pdf_page_content.h"
#include "pdf_parts.h"

namespace quirevo {

using namespace Qt::StringLiterals;
using namespace pdf;

namespace {

constexpr qreal kTitleSize = 18;
constexpr qreal kCellSize = 10;
// A table too wide for its columns to show this many characters each is set in smaller type, down
// to the smallest size; beyond that it is refused rather than printed as an unreadable smear.
constexpr qreal kSmallestCellSize = 6;
constexpr int kNarrowestColumn = 4;
constexpr qreal kFooterSize = 12;
// At the cell size; smaller type has less.
constexpr qreal kPadding = 5;
constexpr qreal kBorderWidth = 0.5;
constexpr qreal kGapBelowTitle = 10;
constexpr qreal kGapAboveFooter = 6;
const QColor kHeaderBackground(0xE0, 0xE0, 0xE0);
const QColor kFooterColour = QColor::fromRgbF(0.62f, 0.62f, 0.62f);

// Proportional to the natural widths when they fit; otherwise narrow columns keep their width
// and the wide ones share the rest equally.
std::vector<qreal> fitColumns(const std::vector<qreal>& natural, qreal available) {
    const qreal total = std::accumulate(natural.begin(), natural.end(), 0.0);
    std::vector<qreal> widths(natural.size());
    if (total <= available) {
        for (size_t c = 0; c < natural.size(); ++c) {
            // Stretches the columns to fill the width: 100 and 150 in 500 become 200 and 300. The
            // caller gives each column at least its padding, so `total` is not 0.
            widths[c] = natural[c] * available / total;
        }
        return widths;
    }
    // Example: 100, 300 and 400 in 500. The first share is 166.7, which fixes the 100; the next is
    // 400 / 2 = 200, which fixes none, so both others get 200.
    std::vector<bool> fixed(natural.size(), false);
    qreal remaining = available;
    size_t open = natural.size();
    for (bool changed = true; changed && open > 0;) {
        changed = false;
        // Computed once per pass. Each column fixed in the pass takes no more than this, so the
        // share of the next pass can't be smaller and a fixed column never has to be reopened.
        const qreal share = remaining / static_cast<qreal>(open);
        for (size_t c = 0; c < natural.size(); ++c) {
            if (!fixed[c] && natural[c] <= share) {
                fixed[c] = true;
                widths[c] = natural[c];
                remaining -= natural[c];
                --open;
                changed = true;
            }
        }
    }
    for (size_t c = 0; c < natural.size(); ++c) {
        if (!fixed[c]) {
            widths[c] = remaining / static_cast<qreal>(open);
        }
    }
    return widths;
}

// The table as all parts see it; each part fills in its own rows before the parts sync.
struct Table {
    // Row 0 is the heading. Each row has one text per column, with "\n" as its line break.
    std::vector<QStringList> texts;
    // Width of each cell's widest line, without padding; `widths` and `heights` include the
    // padding on both sides.
    std::vector<std::vector<qreal>> natural;
    // Written by part 0 alone, between the first two syncs.
    std::vector<qreal> widths;
    std::vector<qreal> heights;
};

// One part's view of the table: its fonts and the layouts of the cells it draws belong to the
// thread that made them (Qt's font engines are per thread).
class TablePart {
public:
    TablePart(Table& table, const QString& fontFamily, QPaintDevice* device, PdfGlyphReader& reader)
        : m_table(table)
        , m_fontFamily(fontFamily)
        , m_font(pdfLayoutFont(fontFamily, kCellSize))
        , m_device(device)
        , m_reader(reader)
        , m_metrics(m_font, device)
        , m_layouts(table.texts.size())
        , m_measured(table.texts.size(), false) {}

    qreal padding() const { return m_padding; }
    // The room a column needs to show a few characters.
    qreal narrowestColumn() const { return kNarrowestColumn * m_metrics.horizontalAdvance(u'0') + 2 * m_padding; }

    // Sets the cells in type `scale` times the cell size, padding them in proportion.
    void scaleType(qreal scale) {
        m_font = pdfLayoutFont(m_fontFamily, kCellSize * scale);
        m_metrics = QFontMetricsF(m_font, m_device);
        m_padding = kPadding * scale;
        m_widths.clear();
    }

    // Texts of the rows [first, end). The row 0 is the heading; row r the CSV's row r - 1, its
    // fields turned into texts here, so that the parts share that work too.
    void readRows(const QStringList& heading, const QList<QList<CsvField>>& rows, const QList<int>& textColumns,
                  qsizetype first, qsizetype end, size_t columns) {
        for (qsizetype r = first; r < end; ++r) {
            QStringList texts = r == 0 ? heading : csvRowTexts(rows[r - 1], textColumns);
            texts.resize(static_cast<qsizetype>(columns));
            for (QString& text : texts) {
                // Any line end breaks the cell's line; a lone carriage return would print as nothing.
                text.replace(u"\r\n"_s, u"\n"_s);
                text.replace(u'\r', u'\n');
            }
            m_table.texts[static_cast<size_t>(r)] = std::move(texts);
        }
    }

    // Natural widths of the cells of the rows [first, end); `columnNatural` gets their widest
    // cells with padding.
    void measureWidths(qsizetype first, qsizetype end, std::vector<qreal>& columnNatural) {
        const size_t columns = columnNatural.size();
        std::fill(columnNatural.begin(), columnNatural.end(), 2 * m_padding);
        for (qsizetype r = first; r < end; ++r) {
            const QStringList& texts = m_table.texts[static_cast<size_t>(r)];
            std::vector<qreal> natural(columns, 0);
            for (size_t c = 0; c < columns; ++c) {
                qreal width = 0;
                for (QStringView line : QStringView(texts[static_cast<qsizetype>(c)]).split(u'\n')) {
                    width = std::max(width, naturalWidth(line.toString()));
                }
                natural[c] = width;
                columnNatural[c] = std::max(columnNatural[c], width + 2 * m_padding);
            }
            m_table.natural[static_cast<size_t>(r)] = std::move(natural);
        }
    }

    // Journals repeat their amounts and descriptions: each text is shaped once.
    qreal naturalWidth(const QString& text) {
        // The cache belongs to this part, so a text found in two parts is shaped once in each.
        auto found = m_widths.constFind(text);
        if (found == m_widths.cend()) {
            found = m_widths.insert(text, m_metrics.horizontalAdvance(text));
        }
        return *found;
    }

    // The row's height; keeps the layouts of its cells that wrap or hold line breaks.
    qreal measureRow(qsizetype row) {
        const bool heading = row == 0;
        const QStringList& texts = m_table.texts[static_cast<size_t>(row)];
        qreal height = m_metrics.height();
        for (qsizetype c = 0; c < texts.size(); ++c) {
            const qreal inner = m_table.widths[static_cast<size_t>(c)] - 2 * m_padding;
            const QString& text = texts[c];
            if (!text.contains(u'\n') && m_table.natural[static_cast<size_t>(row)][static_cast<size_t>(c)] <= inner) {
                continue;
            }
            QString content = text;
            content.replace(u'\n', QChar::LineSeparator);
            auto layout = std::make_unique<QTextLayout>(content, m_font, m_device);
            QTextOption option(heading ? Qt::AlignHCenter : Qt::AlignLeft);
            option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
            option.setUseDesignMetrics(true);
            layout->setTextOption(option);
            layout->setCacheEnabled(true);
            qreal y = 0;
            layout->beginLayout();
            for (QTextLine line = layout->createLine(); line.isValid(); line = layout->createLine()) {
                line.setLineWidth(inner);
                line.setPosition(QPointF(0, y));
                y += line.height();
            }
            layout->endLayout();
            height = std::max(height, y);
            m_layouts[static_cast<size_t>(row)].emplace(c, std::move(layout));
        }
        m_measured[static_cast<size_t>(row)] = true;
        return height + 2 * m_padding;
    }

    void drawRow(PdfPageContent& page, qsizetype row, qreal y) {
        if (!m_measured[static_cast<size_t>(row)]) {
            measureRow(row);
        }
        const bool heading = row == 0;
        const QStringList& texts = m_table.texts[static_cast<size_t>(row)];
        const auto& layouts = m_layouts[static_cast<size_t>(row)];
        const qreal height = m_table.heights[static_cast<size_t>(row)];
        qreal x = kMargin;
        for (qsizetype c = 0; c < texts.size(); ++c) {
            const qreal width = m_table.widths[static_cast<size_t>(c)];
            if (heading) {
                page.fillRect(QRectF(x, y, width, height), kHeaderBackground);
            }
            const auto found = layouts.find(c);
            if (found != layouts.end()) {
                const QTextLayout& layout = *found->second;
                for (int line = 0; line < layout.lineCount(); ++line) {
                    page.drawLine(m_reader.read(layout, line), QPointF(x + m_padding, y + m_padding));
                }
            } else if (!texts[c].isEmpty()) {
                const qreal inner = width - 2 * m_padding;
                const qreal indent =
                    heading ? (inner - m_table.natural[static_cast<size_t>(row)][static_cast<size_t>(c)]) / 2 : 0;
                drawSingleLine(page, texts[c], QPointF(x + m_padding + indent, y + m_padding));
            }
            x += width;
        }
    }

    // Grid lines of the rows drawn on one page: `boundaries` are the tops of those rows and
    // the bottom of the last.
    void drawGrid(PdfPageContent& page, const std::vector<qreal>& boundaries) const {
        // A page that holds the title alone has no boundaries and gets no grid.
        if (boundaries.size() < 2) {
            return;
        }
        const std::vector<qreal>& widths = m_table.widths;
        const qreal right = kMargin + std::accumulate(widths.begin(), widths.end(), 0.0);
        std::vector<QLineF> lines;
        for (qreal y : boundaries) {
            lines.emplace_back(kMargin, y, right, y);
        }
        qreal x = kMargin;
        lines.emplace_back(x, boundaries.front(), x, boundaries.back());
        for (qreal width : widths) {
            x += width;
            lines.emplace_back(x, boundaries.front(), x, boundaries.back());
        }
        page.strokeLines(lines, kBorderWidth, Qt::black);
    }

private:
    // A cell's text on one line, its top at `topLeft`, shaped as QPainter::drawText() would.
    void drawSingleLine(PdfPageContent& page, const QString& text, QPointF topLeft) {
        // No line width is set, so the text can't wrap; callers pass only texts that fit.
        QTextLayout layout(text, m_font, m_device);
        layout.setCacheEnabled(true);
        layout.beginLayout();
        layout.createLine();
        layout.endLayout();
        page.drawLine(m_reader.read(layout, 0), topLeft);
    }

    Table& m_table;
    QString m_fontFamily;
    QFont m_font;
    QPaintDevice* m_device;
    PdfGlyphReader& m_reader;
    QFontMetricsF m_metrics;
    qreal m_padding = kPadding;
    // Only cells that wrap or hold line breaks need a layout of their own.
    std::vector<std::map<qsizetype, std::unique_ptr<QTextLayout>>> m_layouts;
    std::vector<bool> m_measured;
    QHash<QString, qreal> m_widths;
};

struct TablePage {
    std::vector<std::pair<int, qreal>> titleLines; // line of the title and its top
    std::vector<std::pair<qsizetype, qreal>> rows; // row and its top
    // One entry more than `rows` once the table is open on the page; empty until then, which is
    // how paginate() knows that the heading row is still due.
    std::vector<qreal> boundaries;
};

// The title's lines from the top of the first page on, over as many pages as they need, like any
// paragraph. Returns where the table may begin.
qreal placeTitle(const QTextLayout& title, qreal bodyBottom, std::vector<TablePage>& pages) {
    pages.assign(1, {});
    qreal y = kMargin;
    for (int line = 0; line < title.lineCount(); ++line) {
        const qreal height = title.lineAt(line).height();
        if (!pages.back().titleLines.empty() && y + height > bodyBottom) {
            pages.emplace_back();
            y = kMargin;
        }
        pages.back().titleLines.emplace_back(line, y);
        y += height;
    }
    return y + kGapBelowTitle;
}

// Where every row goes, from `top` of the last page on: the heading row opens the table on every
// page.
void paginate(const Table& table, qreal top, qreal bodyBottom, std::vector<TablePage>& pages) {
    const qreal headingRowHeight = table.heights[0];
    if (headingRowHeight > bodyBottom - kMargin) {
        throw std::runtime_error("the table's heading row is higher than a page");
    }
    qreal y = top;
    const auto placeRow = [&](qsizetype row) {
        pages.back().rows.emplace_back(row, y);
        y += table.heights[static_cast<size_t>(row)];
        pages.back().boundaries.push_back(y);
    };
    const auto openTable = [&] {
        pages.back().boundaries.push_back(y);
        placeRow(0);
    };
    const qreal highestRow = bodyBottom - kMargin - headingRowHeight;
    const auto rowCount = static_cast<qsizetype>(table.heights.size());
    for (qsizetype row = 1; row < rowCount; ++row) {
        const qreal height = table.heights[static_cast<size_t>(row)];
        if (height > highestRow) {
            throw std::runtime_error("table row " + std::to_string(row) + " is higher than a page");
        }
        const qreal needed = pages.back().boundaries.empty() ? headingRowHeight + height : height;
        if (y + needed > bodyBottom) {
            pages.emplace_back();
            y = kMargin;
        }
        if (pages.back().boundaries.empty()) {
            openTable();
        }
        placeRow(row);
    }
    if (pages.back().boundaries.empty()) {
        if (y + headingRowHeight > bodyBottom) {
            pages.emplace_back();
            y = kMargin;
        }
        openTable();
    }
}

std::vector<qreal> widestOf(const std::vector<std::vector<qreal>>& columnNatural) {
    std::vector<qreal> widest = columnNatural.front();
    for (const std::vector<qreal>& partWidest : columnNatural) {
        for (size_t c = 0; c < widest.size(); ++c) {
            widest[c] = std::max(widest[c], partWidest[c]);
        }
    }
    return widest;
}

// How much smaller than the cell size the type must be for every column to show a few characters
// (or its whole text, when that is less): 1 when the table fits as it is. Throws when even the
// smallest size is not enough.
qreal typeScale(const std::vector<qreal>& widest, qreal narrowest) {
    qreal needed = 0;
    for (const qreal width : widest) {
        needed += std::min(width, narrowest);
    }
    if (needed <= kContentWidth) {
        return 1;
    }
    // Whole points, since fonts come in whole pixel sizes; rounded down, with room for the
    // rounding of advances, so that the widths measured again at that size fit for sure.
    const auto room = kContentWidth - 0.05 * static_cast<qreal>(widest.size());
    const qreal size = std::floor(kCellSize * room / needed);
    if (size < kSmallestCellSize) {
        throw std::runtime_error("the table's " + std::to_string(widest.size()) +
                                 " columns do not fit across a page: not even in " +
                                 std::to_string(static_cast<int>(kSmallestCellSize)) + "-point type can each show " +
                                 std::to_string(kNarrowestColumn) + " characters");
    }
    return size / kCellSize;
}

// About 15 pages of rows: below that a second thread and the joining cost more than they save.
constexpr qsizetype kRowsPerPart = 500;

// Lays the title out across the content width, line under line.
void layOutTitle(QTextLayout& heading) {
    QTextOption option(Qt::AlignLeft);
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    option.setUseDesignMetrics(true);
    heading.setTextOption(option);
    heading.setCacheEnabled(true);
    qreal y = 0;
    heading.beginLayout();
    for (QTextLine line = heading.createLine(); line.isValid(); line = heading.createLine()) {
        line.setLineWidth(kContentWidth);
        line.setPosition(QPointF(0, y));
        y += line.height();
    }
    heading.endLayout();
}

// The document's parts: what they read, the table they fill together and the pages each paints.
struct CsvParts {
    const QList<QList<CsvField>>& fields;
    const QStringList& headingRow;
    const QList<int>& textColumns;
    const QString& title;
    const QString& fontFamily;
    qsizetype columns = 0;
    int parts = 1;
    Table table;
    // Part i takes the rows from starts[i]; the first part also the heading row.
    std::vector<qsizetype> starts;
    std::vector<std::vector<qreal>> columnNatural;
    qreal scale = 1;
    std::vector<PdfPart> drawn;
};

// Reads and measures the part's rows; once all parts have, they agree on one type size and
// column widths, then measure the heights of their rows.
void measurePart(CsvParts& job, int part, TablePart& own, PartSync& sync) {
    const qsizetype first = job.starts[static_cast<size_t>(part)];
    const qsizetype end = job.starts[static_cast<size_t>(part) + 1];
    std::vector<qreal>& ownNatural = job.columnNatural[static_cast<size_t>(part)];
    own.readRows(job.headingRow, job.fields, job.textColumns, first, end, static_cast<size_t>(job.columns));
    own.measureWidths(first, end, ownNatural);
    sync.sync();

    if (part == 0) {
        job.scale = typeScale(widestOf(job.columnNatural), own.narrowestColumn());
    }
    sync.sync();
    if (job.scale < 1) {
        own.scaleType(job.scale);
        own.measureWidths(first, end, ownNatural);
        sync.sync();
    }
    if (part == 0) {
        job.table.widths = job.columns > 0 ? fitColumns(widestOf(job.columnNatural), kContentWidth)
                                           : std::vector<qreal>{kContentWidth};
    }
    sync.sync();
    for (qsizetype r = first; r < end; ++r) {
        job.table.heights[static_cast<size_t>(r)] = own.measureRow(r);
    }
    sync.sync();
}

// One page: its lines of the title, its rows, the grid and the page number.
QByteArray paintPage(const TablePage& page, int number, const QTextLayout& heading, TablePart& own,
                     PdfGlyphReader& reader, const QFont& footerFont, QPaintDevice* device) {
    PdfPageContent content;
    for (const auto& [line, top] : page.titleLines) {
        content.drawLine(reader.read(heading, line), QPointF(kMargin, top - heading.lineAt(line).y()));
    }
    for (const auto& [row, top] : page.rows) {
        own.drawRow(content, row, top);
    }
    own.drawGrid(content, page.boundaries);
    // The page number at the bottom right, as QPainter::drawText() aligns it in the footer.
    QTextLayout numberLayout(QString::number(number), footerFont, device);
    numberLayout.beginLayout();
    QTextLine line = numberLayout.createLine();
    numberLayout.endLayout();
    content.drawLine(reader.read(numberLayout, 0),
                     QPointF(kMargin + kContentWidth - line.naturalTextWidth(), kPageHeight - kMargin - line.height()),
                     kFooterColour);
    return content.finish();
}

// Every part places all rows on pages the same way and paints the pages from the one its first
// row is on up to the next part's.
void paintPart(CsvParts& job, int part, TablePart& own, PdfLayoutDevice& device, PdfGlyphReader& reader) {
    const QFont footerFont = pdfLayoutFont(job.fontFamily, kFooterSize);
    QTextLayout heading(job.title, pdfLayoutFont(job.fontFamily, kTitleSize), device.get());
    layOutTitle(heading);
    const qreal footerHeight = QFontMetricsF(footerFont, device.get()).height();
    const qreal bodyBottom = kPageHeight - kMargin - footerHeight - kGapAboveFooter;
    std::vector<TablePage> pages;
    const qreal tableTop = placeTitle(heading, bodyBottom, pages);
    paginate(job.table, tableTop, bodyBottom, pages);
    const auto pageOf = [&](qsizetype row) {
        for (size_t page = 0; page < pages.size(); ++page) {
            if (!pages[page].rows.empty() && pages[page].rows.back().first >= row) {
                return page;
            }
        }
        return pages.size();
    };
    const size_t firstPage = part == 0 ? 0 : pageOf(job.starts[static_cast<size_t>(part)]);
    const size_t endPage = part + 1 < job.parts ? pageOf(job.starts[static_cast<size_t>(part) + 1]) : pages.size();
    std::vector<QByteArray>& contents = job.drawn[static_cast<size_t>(part)].pages;
    for (size_t page = firstPage; page < endPage; ++page) {
        contents.push_back(
            paintPage(pages[page], static_cast<int>(page) + 1, heading, own, reader, footerFont, device.get()));
    }
}

} // namespace

QByteArray buildCsvDocument(const QString& csv, const QString& title, const QStringList& titles,
                            const QString& fontFamily, int parts, const QList<int>& textColumns) {
    const QList<QList<CsvField>> fields = readCsv(csv);
    const QStringList headingRow = csvHeading(fields, titles);
    CsvParts job{fields, headingRow, textColumns, title, fontFamily};
    const qsizetype rowCount = fields.size() + 1;
    job.columns = headingRow.size();
    for (const QList<CsvField>& row : fields) {
        job.columns = std::max(job.columns, row.size());
    }
    job.table.texts.resize(static_cast<size_t>(rowCount));
    job.table.natural.resize(static_cast<size_t>(rowCount));
    job.table.heights.resize(static_cast<size_t>(rowCount));
    if (parts <= 0) {
        parts = partCount(rowCount, kRowsPerPart);
    }
    job.parts = static_cast<int>(std::min<qsizetype>(parts, rowCount));
    job.starts.resize(static_cast<size_t>(job.parts) + 1);
    for (int i = 0; i <= job.parts; ++i) {
        job.starts[static_cast<size_t>(i)] = rowCount * i / job.parts;
    }
    job.columnNatural.assign(static_cast<size_t>(job.parts), std::vector<qreal>(static_cast<size_t>(job.columns)));
    job.drawn.resize(static_cast<size_t>(job.parts));

    runParts(job.parts, [&job](int part, PartSync& sync) {
        PdfLayoutDevice device;
        PdfGlyphReader reader(job.drawn[static_cast<size_t>(part)].fonts);
        TablePart own(job.table, job.fontFamily, device.get(), reader);
        measurePart(job, part, own, sync);
        paintPart(job, part, own, device, reader);
    });
    return writePdfDocument(std::move(job.drawn), title);
}

} // namespace quirevo
