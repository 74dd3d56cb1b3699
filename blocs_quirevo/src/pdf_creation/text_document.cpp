#include "text_document.h"

#include <QTextBoundaryFinder>
#include <QTextLayout>
#include <optional>
#include <vector>

#include "page_setup.h"
#include "pdf_document_writer.h"
#include "pdf_fonts.h"
#include "pdf_glyph_line.h"
#include "pdf_layout_device.h"
#include "pdf_page_content.h"
#include "pdf_parts.h"

namespace quirevo {

using namespace pdf;

namespace {

constexpr qreal kFontSize = 12;
// About 17 pages: below that a second thread and the joining cost more than they save.
constexpr qsizetype kCharactersPerPart = 50'000;
// Farther than a line's width from a break opportunity whatever the characters, unless they have
// no width at all: 12-point glyphs are wider than 3 points.
constexpr qsizetype kUnbreakableRun = 500;
constexpr qsizetype kLongParagraph = 4'000;

struct Paragraph {
    QStringView text;
    bool newPage = false; // after a form feed
};

// A line ends at CR LF, LF or CR alone. A form feed ends its line's text too and moves on to a
// new page, but never makes a page of its own: nothing is charged for an empty one.
std::vector<Paragraph> paragraphsOf(QStringView text) {
    std::vector<Paragraph> paragraphs;
    bool newPage = false;
    qsizetype start = 0;
    for (;;) {
        qsizetype end = start;
        bool formFeed = false;
        while (end < text.size() && text[end] != u'\n' && text[end] != u'\r') {
            formFeed = formFeed || text[end] == u'\f';
            ++end;
        }
        const QStringView line = text.sliced(start, end - start);
        if (!formFeed) {
            paragraphs.push_back({line, newPage});
            newPage = false;
        } else {
            // A line that is only a form feed is no empty line.
            for (qsizetype from = 0;;) {
                const qsizetype feed = line.indexOf(u'\f', from);
                const QStringView piece = line.sliced(from, (feed < 0 ? line.size() : feed) - from);
                if (!piece.isEmpty()) {
                    paragraphs.push_back({piece, newPage});
                    newPage = false;
                }
                if (feed < 0) {
                    break;
                }
                newPage = true;
                from = feed + 1;
            }
        }
        if (end == text.size()) {
            return paragraphs;
        }
        start = end + (text[end] == u'\r' && end + 1 < text.size() && text[end + 1] == u'\n' ? 2 : 1);
    }
}

// Where a paragraph has stretches without a break opportunity that are longer than a line can be.
// Qt's line breaker looks for the end of such a stretch at every line before it breaks the line
// anywhere, which makes a long one cost the square of its length; a line that begins far from the
// stretch's end is broken anywhere at once instead, which gives the same line.
class UnbreakableRuns {
public:
    explicit UnbreakableRuns(const QString& text) {
        // Below that, what the square costs is too little to look for break opportunities twice.
        if (text.size() <= kLongParagraph) {
            return;
        }
        QTextBoundaryFinder breaks(QTextBoundaryFinder::Line, text);
        qsizetype last = 0;
        for (qsizetype at = breaks.toNextBoundary(); at >= 0; at = breaks.toNextBoundary()) {
            if (at - last > kUnbreakableRun) {
                m_runs.push_back({last, at});
            }
            last = at;
        }
    }

    // Whether a line that starts at `position` lies too far from the next break opportunity.
    // Positions are asked for in increasing order.
    bool farFromABreak(qsizetype position) {
        while (m_next < m_runs.size() && m_runs[m_next].end - position <= kUnbreakableRun) {
            ++m_next;
        }
        return m_next < m_runs.size() && m_runs[m_next].start <= position;
    }

private:
    struct Run {
        qsizetype start;
        qsizetype end;
    };

    std::vector<Run> m_runs;
    size_t m_next = 0;
};

struct LinePlace {
    qsizetype paragraph = 0;
    int line = 0;
    qreal y = 0;
};

// A paragraph's lines as the pages draw them.
struct ParagraphLines {
    std::vector<PdfGlyphLine> lines;
    std::vector<qreal> tops; // of each line inside the paragraph's layout
    std::vector<qreal> heights;
};

// One thread's lines of the paragraphs it needs; a layout and its font belong to the thread that
// made them (Qt's font engines are per thread). Only the glyphs are kept, not the layouts.
class LaidOutParagraphs {
public:
    LaidOutParagraphs(const std::vector<Paragraph>& paragraphs, const QString& fontFamily, QPaintDevice* device,
                      PdfFontSet& fonts)
        : m_paragraphs(paragraphs)
        , m_font(pdfLayoutFont(fontFamily, kFontSize))
        , m_device(device)
        , m_reader(fonts)
        , m_lines(paragraphs.size()) {
        m_option.setAlignment(Qt::AlignJustify);
        m_option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        m_option.setUseDesignMetrics(true);
    }

    const ParagraphLines& at(qsizetype paragraph) {
        std::optional<ParagraphLines>& lines = m_lines[static_cast<size_t>(paragraph)];
        if (!lines) {
            QTextLayout layout(m_paragraphs[static_cast<size_t>(paragraph)].text.toString(), m_font, m_device);
            layout.setTextOption(m_option);
            // Keeps the shaped glyphs for reading them out; without it, each line shapes its whole
            // paragraph again.
            layout.setCacheEnabled(true);
            UnbreakableRuns runs(layout.text());
            QTextOption anywhere = m_option;
            anywhere.setWrapMode(QTextOption::WrapAnywhere);
            bool breakingAnywhere = false;
            layout.beginLayout();
            for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
                // The layout reads its wrap mode anew for each line.
                if (const bool far = runs.farFromABreak(line.textStart()); far != breakingAnywhere) {
                    breakingAnywhere = far;
                    layout.setTextOption(far ? anywhere : m_option);
                }
                line.setLineWidth(kContentWidth);
            }
            layout.endLayout();
            layout.setTextOption(m_option);
            lines.emplace();
            for (int i = 0; i < layout.lineCount(); ++i) {
                const QTextLine line = layout.lineAt(i);
                lines->lines.push_back(m_reader.read(layout, i));
                lines->tops.push_back(line.y());
                lines->heights.push_back(line.height());
            }
        }
        return *lines;
    }

private:
    const std::vector<Paragraph>& m_paragraphs;
    QFont m_font;
    QPaintDevice* m_device;
    PdfGlyphReader m_reader;
    QTextOption m_option;
    std::vector<std::optional<ParagraphLines>> m_lines;
};

// Where every line goes: one list of lines per page.
std::vector<std::vector<LinePlace>> paginate(const std::vector<Paragraph>& paragraphs,
                                             const std::vector<std::vector<qreal>>& lineHeights) {
    const qreal bottom = kPageHeight - kMargin;
    std::vector<std::vector<LinePlace>> pages(1);
    qreal y = kMargin;
    for (size_t p = 0; p < lineHeights.size(); ++p) {
        if (paragraphs[p].newPage && !pages.back().empty()) {
            pages.emplace_back();
            y = kMargin;
        }
        const std::vector<qreal>& heights = lineHeights[p];
        for (size_t l = 0; l < heights.size(); ++l) {
            if (!pages.back().empty() && y + heights[l] > bottom) {
                pages.emplace_back();
                y = kMargin;
            }
            pages.back().push_back({static_cast<qsizetype>(p), static_cast<int>(l), y});
            y += heights[l];
        }
        y += kParagraphSpacing;
    }
    return pages;
}

// The first paragraph of each part: contiguous runs of about the same number of characters.
std::vector<qsizetype> partStarts(const std::vector<Paragraph>& paragraphs, int parts, qsizetype total) {
    std::vector<qsizetype> starts{0};
    qsizetype done = 0;
    for (size_t p = 0; p < paragraphs.size() && static_cast<int>(starts.size()) < parts; ++p) {
        if (p > 0 && done * parts >= total * static_cast<qsizetype>(starts.size())) {
            starts.push_back(static_cast<qsizetype>(p));
        }
        done += paragraphs[p].text.size() + 1;
    }
    return starts;
}

} // namespace

QByteArray buildTextDocument(const QString& text, const QString& fontFamily, int parts) {
    const std::vector<Paragraph> paragraphs = paragraphsOf(text);
    if (parts <= 0) {
        parts = partCount(text.size(), kCharactersPerPart);
    }
    const std::vector<qsizetype> starts = partStarts(paragraphs, parts, text.size());
    parts = static_cast<int>(starts.size());

    // Each part lays out its own paragraphs, then, once all line heights are known, paints the
    // pages from the one its first paragraph begins on up to the next part's; lines of other parts'
    // paragraphs on those pages are laid out again.
    std::vector<std::vector<qreal>> lineHeights(paragraphs.size());
    std::vector<PdfPart> drawn(static_cast<size_t>(parts));
    runParts(parts, [&](int part, PartSync& sync) {
        const qsizetype first = starts[static_cast<size_t>(part)];
        const qsizetype end =
            part + 1 < parts ? starts[static_cast<size_t>(part) + 1] : static_cast<qsizetype>(paragraphs.size());
        PdfLayoutDevice device;
        LaidOutParagraphs layouts(paragraphs, fontFamily, device.get(), drawn[static_cast<size_t>(part)].fonts);
        for (qsizetype p = first; p < end; ++p) {
            lineHeights[static_cast<size_t>(p)] = layouts.at(p).heights;
        }
        sync.sync();

        const std::vector<std::vector<LinePlace>> pages = paginate(paragraphs, lineHeights);
        const auto firstPageOf = [&](qsizetype paragraph) {
            for (size_t page = 0; page < pages.size(); ++page) {
                if (!pages[page].empty() && pages[page].back().paragraph >= paragraph) {
                    return page;
                }
            }
            return pages.size();
        };
        const size_t firstPage = part == 0 ? 0 : firstPageOf(first);
        const size_t endPage = part + 1 < parts ? firstPageOf(end) : pages.size();
        if (firstPage >= endPage) {
            return;
        }
        std::vector<QByteArray>& contents = drawn[static_cast<size_t>(part)].pages;
        for (size_t page = firstPage; page < endPage; ++page) {
            PdfPageContent content;
            for (const LinePlace& place : pages[page]) {
                const ParagraphLines& lines = layouts.at(place.paragraph);
                const auto line = static_cast<size_t>(place.line);
                content.drawLine(lines.lines[line], QPointF(kMargin, place.y - lines.tops[line]));
            }
            contents.push_back(content.finish());
        }
    });

    return writePdfDocument(std::move(drawn));
}

} // namespace quirevo
