#pragma once

#include <QPointF>
#include <QRawFont>
#include <vector>

#include "pdf_font_set.h"

class QTextLayout;
class QTextLine;

namespace quirevo::pdf {

struct PdfGlyph {
    quint32 index = 0;
    // Where the glyph's origin lies, relative to the layout's.
    float x = 0;
    float y = 0;
};

struct PdfGlyphRun {
    const PdfFontSet::Font* font = nullptr;
    float size = 0;
    std::vector<PdfGlyph> glyphs;
};

// A laid-out line as the page needs it: a few bytes per glyph, where its layout keeps a few
// dozen, so that long documents need not keep their layouts until they are drawn.
using PdfGlyphLine = std::vector<PdfGlyphRun>;

// Takes the glyphs out of layouts into one font set. Lives on one thread, as the layouts' fonts do.
class PdfGlyphReader {
public:
    explicit PdfGlyphReader(PdfFontSet& fonts);

    // The glyphs of line `index` of `layout`, each font's new glyphs recorded with their text.
    PdfGlyphLine read(const QTextLayout& layout, int index);

private:
    struct Hidden {
        const PdfFontSet::Font* font = nullptr;
        QPointF position;
    };

    PdfFontSet::Font& fontOf(const QRawFont& rawFont);
    // Where the line has the space glyph for characters that are never drawn.
    std::vector<Hidden> hiddenSpaces(const QTextLayout& layout, const QTextLine& line);
    void spacesOf(const QTextLine& line, qsizetype from, int length, std::vector<Hidden>& out);

    PdfFontSet& m_fonts;
    QRawFont m_lastRaw;
    PdfFontSet::Font* m_lastFont = nullptr;
};

} // namespace quirevo::pdf
