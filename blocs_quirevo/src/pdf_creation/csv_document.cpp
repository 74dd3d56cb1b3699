#include "csv_document.h"

#include <QFontMetricsF>
#include <QTextLayout>
#include <map>
#include <memory>
#include <numeric>
#include <stdexcept>
#include <vector>

#include "csv_reader.h"
#include "page_setup.h"
#include "pdf_finishing.h"
#include "pdf_fonts.h"
#include "pdf_page_writer.h"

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

class TableLayout {
public:
    TableLayout(const QList<QStringList>& rows, const QFont& font, QPaintDevice* device)
        : m_font(font)
        , m_device(device)
        , m_metrics(font, device) {
        qsizetype columns = 0;
        for (const QStringList& row : rows) {
            columns = std::max(columns, row.size());
        }
        m_texts.reserve(rows.size());
        m_natural.reserve(rows.size());
        std::vector<qreal> columnNatural(static_cast<size_t>(columns), 2 * kPadding);
        for (const QStringList& row : rows) {
            QStringList texts = row;
            texts.resize(columns);
            std::vector<qreal> natural(static_cast<size_t>(columns), 0);
            for (qsizetype c = 0; c < columns; ++c) {
                QString& text = texts[c];
                text.replace(u"\r\n"_s, u"\n"_s);
                qreal width = 0;
                for (QStringView line : QStringView(text).split(u'\n')) {
                    width = std::max(width, m_metrics.horizontalAdvance(line.toString()));
                }
                natural[static_cast<size_t>(c)] = width;
                columnNatural[static_cast<size_t>(c)] =
                    std::max(columnNatural[static_cast<size_t>(c)], width + 2 * kPadding);
            }
            m_texts.append(std::move(texts));
            m_natural.push_back(std::move(natural));
        }
        m_widths = columns > 0 ? fitColumns(columnNatural, kContentWidth) : std::vector<qreal>{kContentWidth};
        m_heights.reserve(rows.size());
        m_layouts.resize(rows.size());
        for (qsizetype r = 0; r < m_texts.size(); ++r) {
            m_heights.push_back(measureRow(r));
        }
    }

    qsizetype rowCount() const { return m_texts.size(); }
    qreal rowHeight(qsizetype row) const { return m_heights[static_cast<size_t>(row)]; }

    void drawRow(QPainter& painter, qsizetype row, qreal y) const {
        const bool heading = row == 0;
        const QStringList& texts = m_texts[row];
        const auto& layouts = m_layouts[static_cast<size_t>(row)];
        qreal x = kMargin;
        for (qsizetype c = 0; c < texts.size(); ++c) {
            const qreal width = m_widths[static_cast<size_t>(c)];
            if (heading) {
                painter.fillRect(QRectF(x, y, width, rowHeight(row)), kHeaderBackground);
            }
            const auto found = layouts.find(c);
            if (found != layouts.end()) {
                found->second->draw(&painter, QPointF(x + kPadding, y + kPadding));
            } else if (!texts[c].isEmpty()) {
                const qreal inner = width - 2 * kPadding;
                const qreal indent =
                    heading ? (inner - m_natural[static_cast<size_t>(row)][static_cast<size_t>(c)]) / 2 : 0;
                painter.drawText(QPointF(x + kPadding + indent, y + kPadding + m_metrics.ascent()), texts[c]);
            }
            x += width;
        }
    }

    // Grid lines of the rows drawn on one page: `boundaries` are the tops of those rows and
    // the bottom of the last.
    void drawGrid(QPainter& painter, const std::vector<qreal>& boundaries) const {
        if (boundaries.size() < 2) {
            return;
        }
        const qreal right = kMargin + std::accumulate(m_widths.begin(), m_widths.end(), 0.0);
        for (qreal y : boundaries) {
            painter.drawLine(QLineF(kMargin, y, right, y));
        }
        qreal x = kMargin;
        painter.drawLine(QLineF(x, boundaries.front(), x, boundaries.back()));
        for (qreal width : m_widths) {
            x += width;
            painter.drawLine(QLineF(x, boundaries.front(), x, boundaries.back()));
        }
    }

private:
    qreal measureRow(qsizetype row) {
        const bool heading = row == 0;
        const QStringList& texts = m_texts[row];
        qreal height = m_metrics.height();
        for (qsizetype c = 0; c < texts.size(); ++c) {
            const qreal inner = m_widths[static_cast<size_t>(c)] - 2 * kPadding;
            const QString& text = texts[c];
            if (!text.contains(u'\n') && m_natural[static_cast<size_t>(row)][static_cast<size_t>(c)] <= inner) {
                continue;
            }
            QString content = text;
            content.replace(u'\n', QChar::LineSeparator);
            auto layout = std::make_unique<QTextLayout>(content, m_font, m_device);
            QTextOption option(heading ? Qt::AlignHCenter : Qt::AlignLeft);
            option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
            option.setUseDesignMetrics(true);
            layout->setTextOption(option);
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
        return height + 2 * kPadding;
    }

    QFont m_font;
    QPaintDevice* m_device;
    QFontMetricsF m_metrics;
    QList<QStringList> m_texts;
    std::vector<std::vector<qreal>> m_natural;
    std::vector<qreal> m_widths;
    std::vector<qreal> m_heights;
    // Only cells that wrap or hold line breaks need a layout of their own.
    std::vector<std::map<qsizetype, std::unique_ptr<QTextLayout>>> m_layouts;
};

} // namespace

QByteArray buildCsvDocument(const QString& csv, const QString& title, const QStringList& titles,
                            const QString& fontFamily) {
    const QList<QStringList> rows = csvTableRows(csv, titles);
    PdfPageWriter out;
    QPainter& painter = out.painter();
    const QFont cellFont = pdfLayoutFont(fontFamily, kCellSize);
    const QFont footerFont = pdfLayoutFont(fontFamily, kFooterSize);
    const TableLayout table(rows, cellFont, out.device());

    const qreal footerHeight = QFontMetricsF(footerFont, out.device()).height();
    const qreal bodyBottom = kPageHeight - kMargin - footerHeight - kGapAboveFooter;
    const qreal headingRowHeight = table.rowHeight(0);
    if (headingRowHeight > bodyBottom - kMargin) {
        throw std::runtime_error("the table's heading row is higher than a page");
    }

    qreal y = kMargin;
    {
        QTextLayout heading(title, pdfLayoutFont(fontFamily, kTitleSize), out.device());
        QTextOption option(Qt::AlignLeft);
        option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        option.setUseDesignMetrics(true);
        heading.setTextOption(option);
        heading.beginLayout();
        qreal height = 0;
        for (QTextLine line = heading.createLine(); line.isValid(); line = heading.createLine()) {
            line.setLineWidth(kContentWidth);
            line.setPosition(QPointF(0, height));
            height += line.height();
        }
        heading.endLayout();
        heading.draw(&painter, QPointF(kMargin, y));
        y += height + kGapBelowTitle;
    }

    const QPen gridPen(Qt::black, kBorderWidth);
    std::vector<qreal> boundaries;
    auto closePage = [&] {
        painter.setPen(gridPen);
        table.drawGrid(painter, boundaries);
        boundaries.clear();
        painter.setFont(footerFont);
        painter.setPen(kFooterColour);
        painter.drawText(QRectF(kMargin, kPageHeight - kMargin - footerHeight, kContentWidth, footerHeight),
                         Qt::AlignRight | Qt::AlignBottom, QString::number(out.pageNumber()));
    };
    auto placeRow = [&](qsizetype row) {
        painter.setFont(cellFont);
        painter.setPen(Qt::black);
        table.drawRow(painter, row, y);
        y += table.rowHeight(row);
        boundaries.push_back(y);
    };
    auto openTable = [&] {
        boundaries.push_back(y);
        placeRow(0);
    };

    const qreal highestRow = bodyBottom - kMargin - headingRowHeight;
    for (qsizetype row = 1; row < table.rowCount(); ++row) {
        const qreal height = table.rowHeight(row);
        if (height > highestRow) {
            throw std::runtime_error("table row " + std::to_string(row) + " is higher than a page");
        }
        const qreal needed = boundaries.empty() ? headingRowHeight + height : height;
        if (y + needed > bodyBottom) {
            closePage();
            out.newPage();
            y = kMargin;
        }
        if (boundaries.empty()) {
            openTable();
        }
        placeRow(row);
    }
    if (boundaries.empty()) {
        if (y + headingRowHeight > bodyBottom) {
            closePage();
            out.newPage();
            y = kMargin;
        }
        openTable();
    }
    closePage();
    return finishDocument(out.finish(), title);
}

} // namespace quirevo
