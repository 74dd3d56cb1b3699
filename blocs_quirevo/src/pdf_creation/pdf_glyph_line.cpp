/*
 * Turns one line of a QTextLayout into compact glyph runs and records new glyphs in a shared font
 * set on the way. Each Qt run becomes one PdfGlyphRun that points at its font in that set, so the
 * set must outlive the lines and keep its fonts in place.
 */
#include "pdf_glyph_line.h"

#include <QGlyphRun>
#include <QTextLayout>

namespace quirevo::pdf {

PdfGlyphReader::PdfGlyphReader(PdfFontSet& fonts)
    : m_fonts(fonts) {}

PdfGlyphLine PdfGlyphReader::read(const QTextLayout& layout, int index) {
    const QTextLine line = layout.lineAt(index);
    const QList<QGlyphRun> runs = line.glyphRuns();
    PdfGlyphLine out;
    out.reserve(static_cast<size_t>(runs.size()));
    for (const QGlyphRun& run : runs) {
        const QRawFont rawFont = run.rawFont();
        // Neighbouring runs mostly share a font, so the last lookup is kept, across calls too.
        if (!m_lastFont || rawFont != m_lastRaw) {
            m_lastFont = &m_fonts.font(rawFont);
            m_lastRaw = rawFont;
        }
        PdfFontSet::Font& font = *m_lastFont;
        const QList<quint32> glyphs = run.glyphIndexes();
        const QList<QPointF> positions = run.positions();
        PdfGlyphRun& glyphRun = out.emplace_back();
        glyphRun.font = &font;
        glyphRun.size = static_cast<float>(rawFont.pixelSize());
        glyphRun.glyphs.reserve(static_cast<size_t>(glyphs.size()));
        bool learnt = false;
        for (qsizetype i = 0; i < glyphs.size(); ++i) {
            // At most one learning pass per run: a glyph still unknown afterwards does not start
            // another.
            if (!learnt && !font.glyphs.contains(glyphs[i])) {
                m_fonts.learnGlyphs(font, rawFont, layout, line);
                learnt = true;
            }
            glyphRun.glyphs.push_back(
                {glyphs[i], static_cast<float>(positions[i].x()), static_cast<float>(positions[i].y())});
        }
    }
    return out;
}

} // namespace quirevo::pdf
