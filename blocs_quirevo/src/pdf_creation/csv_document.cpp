#include "csv_document.h"

#include <QFontMetricsF>
#include <QHash>
#include <QTextLayout>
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
constexpr qreal kFooterSize = 12;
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
            widths[c] = natural[c] * available / total;
        }
        return widths;
    }
    std::vector<bool> fixed(natural.size(), false);
    qreal remaining = available;
    size_t open = natural.size();
    for (bool changed = true; changed && open > 0;) {
        changed = false;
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
    std::vector<QStringList> texts;
    std::vector<std::vector<qreal>> natural;
    std::vector<qreal> widths;
    std::vector<qreal> heights;
};

// One part's view of the table: its fonts and the layouts of the cells it draws belong to the
// thread that made them (Qt's font engines are per thread).
class TablePart {
public:
    TablePart(Table& table, const QFont& font, QPaintDevice* device, PdfGlyphReader& reader)
        : m_table(table)
        , m_font(font)
        , m_device(device)
        , m_reader(reader)
        , m_metrics(font, device)
        , m_layouts(table.texts.size())
        , m_measured(table.texts.size(), false) {}

    // Texts and natural widths of the rows [first, end); `columnNatural` gets their widest cells.
    // The row 0 is the heading; row r the CSV's row r - 1, its fields turned into texts here, so
    // that the parts share that work too.
    void readRows(const QStringList& heading, const QList<QList<CsvField>>& rows, const QList<int>& textColumns,
                  qsizetype first, qsizetype end, std::vector<qreal>& columnNatural) {
        const size_t columns = columnNatural.size();
        for (qsizetype r = first; r < end; ++r) {
            QStringList texts = r == 0 ? heading : csvRowTexts(rows[r - 1], textColumns);
            texts.resize(static_cast<qsizetype>(columns));
            std::vector<qreal> natural(columns, 0);
            for (size_t c = 0; c < columns; ++c) {
                QString& text = texts[static_cast<qsizetype>(c)];
                // Any line end breaks the cell's line; a lone carriage return would print as nothing.
                text.replace(u"\r\n"_s, u"\n"_s);
                text.replace(u'\r', u'\n');
                qreal width = 0;
                for (QStringView line : QStringView(text).split(u'\n')) {
                    width = std::max(width, naturalWidth(line.toString()));
                }
                natural[c] = width;
                columnNatural[c] = std::max(columnNatural[c], width + 2 * kPadding);
            }
            m_table.texts[static_cast<size_t>(r)] = std::move(texts);
            m_table.natural[static_cast<size_t>(r)] = std::move(natural);
        }
    }

    // Journals repeat their amounts and descriptions: each text is shaped once.
    qreal naturalWidth(const QString& text) {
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
            const qreal inner = m_table.widths[static_cast<size_t>(c)] - 2 * kPadding;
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
        return height + 2 * kPadding;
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
                    page.drawLine(m_reader.read(layout, line), QPointF(x + kPadding, y + kPadding));
                }
            } else if (!texts[c].isEmpty()) {
                const qreal inner = width - 2 * kPadding;
                const qreal indent =
                    heading ? (inner - m_table.natural[static_cast<size_t>(row)][static_cast<size_t>(c)]) / 2 : 0;
                drawSingleLine(page, texts[c], QPointF(x + kPadding + indent, y + kPadding));
            }
            x += width;
        }
    }

    // Grid lines of the rows drawn on one page: `boundaries` are the tops of those rows and
    // the bottom of the last.
    void drawGrid(PdfPageContent& page, const std::vector<qreal>& boundaries) const {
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
        QTextLayout layout(text, m_font, m_device);
        layout.setCacheEnabled(true);
        layout.beginLayout();
        layout.createLine();
        layout.endLayout();
        page.drawLine(m_reader.read(layout, 0), topLeft);
    }

    Table& m_table;
    QFont m_font;
    QPaintDevice* m_device;
    PdfGlyphReader& m_reader;
    QFontMetricsF m_metrics;
    // Only cells that wrap or hold line breaks need a layout of their own.
    std::vector<std::map<qsizetype, std::unique_ptr<QTextLayout>>> m_layouts;
    std::vector<bool> m_measured;
    QHash<QString, qreal> m_widths;
};

struct TablePage {
    std::vector<std::pair<qsizetype, qreal>> rows; // row and its top
    std::vector<qreal> boundaries;
};

// Where every row goes, below the title: the heading row opens the table on every page.
std::vector<TablePage> paginate(const Table& table, qreal top, qreal bodyBottom) {
    const qreal headingRowHeight = table.heights[0];
    if (headingRowHeight > bodyBottom - kMargin) {
        throw std::runtime_error("the table's heading row is higher than a page");
    }
    std::vector<TablePage> pages(1);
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
    return pages;
}

// About 15 pages of rows: below that a second thread and the joining cost more than they save.
constexpr qsizetype kRowsPerPart = 500;

} // namespace

QByteArray buildCsvDocument(const QString& csv, const QString& title, const QStringList& titles,
                            const QString& fontFamily, int parts, const QList<int>& textColumns) {
    const QList<QList<CsvField>> fields = readCsv(csv);
    const QStringList headingRow = csvHeading(fields, titles);
    const qsizetype rowCount = fields.size() + 1;
    qsizetype columns = headingRow.size();
    for (const QList<CsvField>& row : fields) {
        columns = std::max(columns, row.size());
    }
    Table table;
    table.texts.resize(static_cast<size_t>(rowCount));
    table.natural.resize(static_cast<size_t>(rowCount));
    table.heights.resize(static_cast<size_t>(rowCount));
    if (parts <= 0) {
        parts = partCount(rowCount, kRowsPerPart);
    }
    parts = static_cast<int>(std::min<qsizetype>(parts, rowCount));
    // Part i takes the rows from starts[i]; the first part also the heading row.
    std::vector<qsizetype> starts(static_cast<size_t>(parts) + 1);
    for (int i = 0; i <= parts; ++i) {
        starts[static_cast<size_t>(i)] = rowCount * i / parts;
    }
    std::vector<std::vector<qreal>> columnNatural(static_cast<size_t>(parts),
                                                  std::vector<qreal>(static_cast<size_t>(columns), 2 * kPadding));
    std::vector<PdfPart> drawn(static_cast<size_t>(parts));

    // Each part reads and measures its rows; once all are known, every part places all rows on
    // pages the same way and paints the pages from the one its first row is on up to the next
    // part's.
    runParts(parts, [&](int part, PartSync& sync) {
        const qsizetype first = starts[static_cast<size_t>(part)];
        const qsizetype end = starts[static_cast<size_t>(part) + 1];
        const QFont cellFont = pdfLayoutFont(fontFamily, kCellSize);
        const QFont footerFont = pdfLayoutFont(fontFamily, kFooterSize);
        PdfLayoutDevice device;
        PdfGlyphReader reader(drawn[static_cast<size_t>(part)].fonts);
        TablePart own(table, cellFont, device.get(), reader);
        own.readRows(headingRow, fields, textColumns, first, end, columnNatural[static_cast<size_t>(part)]);
        sync.sync();

        if (part == 0) {
            std::vector<qreal> widest(static_cast<size_t>(columns), 2 * kPadding);
            for (const std::vector<qreal>& partWidest : columnNatural) {
                for (size_t c = 0; c < widest.size(); ++c) {
                    widest[c] = std::max(widest[c], partWidest[c]);
                }
            }
            table.widths = columns > 0 ? fitColumns(widest, kContentWidth) : std::vector<qreal>{kContentWidth};
        }
        sync.sync();
        for (qsizetype r = first; r < end; ++r) {
            table.heights[static_cast<size_t>(r)] = own.measureRow(r);
        }
        sync.sync();

        QTextLayout heading(title, pdfLayoutFont(fontFamily, kTitleSize), device.get());
        qreal headingHeight = 0;
        {
            QTextOption option(Qt::AlignLeft);
            option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
            option.setUseDesignMetrics(true);
            heading.setTextOption(option);
            heading.beginLayout();
            for (QTextLine line = heading.createLine(); line.isValid(); line = heading.createLine()) {
                line.setLineWidth(kContentWidth);
                line.setPosition(QPointF(0, headingHeight));
                headingHeight += line.height();
            }
            heading.endLayout();
        }
        const qreal footerHeight = QFontMetricsF(footerFont, device.get()).height();
        const qreal bodyBottom = kPageHeight - kMargin - footerHeight - kGapAboveFooter;
        const std::vector<TablePage> pages = paginate(table, kMargin + headingHeight + kGapBelowTitle, bodyBottom);
        const auto pageOf = [&](qsizetype row) {
            for (size_t page = 0; page < pages.size(); ++page) {
                if (!pages[page].rows.empty() && pages[page].rows.back().first >= row) {
                    return page;
                }
            }
            return pages.size();
        };
        const size_t firstPage = part == 0 ? 0 : pageOf(first);
        const size_t endPage = part + 1 < parts ? pageOf(end) : pages.size();
        if (firstPage >= endPage) {
            return;
        }

        std::vector<QByteArray>& contents = drawn[static_cast<size_t>(part)].pages;
        for (size_t page = firstPage; page < endPage; ++page) {
            PdfPageContent content;
            if (page == 0) {
                for (int line = 0; line < heading.lineCount(); ++line) {
                    content.drawLine(reader.read(heading, line), QPointF(kMargin, kMargin));
                }
            }
            for (const auto& [row, top] : pages[page].rows) {
                own.drawRow(content, row, top);
            }
            own.drawGrid(content, pages[page].boundaries);
            // The page number at the bottom right, as QPainter::drawText() aligns it in the footer.
            QTextLayout number(QString::number(static_cast<int>(page) + 1), footerFont, device.get());
            number.beginLayout();
            QTextLine line = number.createLine();
            number.endLayout();
            content.drawLine(
                reader.read(number, 0),
                QPointF(kMargin + kContentWidth - line.naturalTextWidth(), kPageHeight - kMargin - line.height()),
                kFooterColour);
            contents.push_back(content.finish());
        }
    });

    return writePdfDocument(std::move(drawn), title);
}

} // namespace quirevo
