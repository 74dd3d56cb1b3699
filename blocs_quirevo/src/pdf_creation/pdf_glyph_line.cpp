#include "pdf_glyph_line.h"

#include <QGlyphRun>
#include <QTextLayout>
#include <algorithm>
#include <cmath>
#include <set>

#include "invisible_characters.h"

namespace quirevo::pdf {

namespace {

bool samePlace(QPointF a, QPointF b) {
    return std::abs(a.x() - b.x()) < 0.01 && std::abs(a.y() - b.y()) < 0.01;
}

} // namespace

PdfGlyphReader::PdfGlyphReader(PdfFontSet& fonts)
    : m_fonts(fonts) {}

PdfFontSet::Font& PdfGlyphReader::fontOf(const QRawFont& rawFont) {
    if (!m_lastFont || rawFont != m_lastRaw) {
        m_lastFont = &m_fonts.font(rawFont);
        m_lastRaw = rawFont;
    }
    return *m_lastFont;
}

void PdfGlyphReader::spacesOf(const QTextLine& line, qsizetype from, int length, std::vector<Hidden>& out) {
    for (const QGlyphRun& run : line.glyphRuns(static_cast<int>(from), length)) {
        const PdfFontSet::Font& font = fontOf(run.rawFont());
        const QList<quint32> glyphs = run.glyphIndexes();
        const QList<QPointF> positions = run.positions();
        for (qsizetype i = 0; i < glyphs.size(); ++i) {
            if (glyphs[i] == font.spaceGlyph) {
                out.push_back({&font, positions[i]});
            }
        }
    }
}

// Shaping draws characters that are never drawn (a zero-width space, a mark of direction, a byte
// order mark) with the space glyph at no width. They print nothing, so they are left out: written,
// they would copy out as spaces, and the space glyph could take their text.
std::vector<PdfGlyphReader::Hidden> PdfGlyphReader::hiddenSpaces(const QTextLayout& layout, const QTextLine& line) {
    std::vector<Hidden> hidden;
    const QString text = layout.text();
    const qsizetype start = line.textStart();
    const qsizetype end = start + line.textLength();
    const auto lengthAt = [&](qsizetype at) {
        return at + 1 < end && text[at].isHighSurrogate() && text[at + 1].isLowSurrogate() ? 2 : 1;
    };
    const auto invisibleAt = [&](qsizetype at) {
        return isInvisibleCharacter(lengthAt(at) == 2 ? QChar::surrogateToUcs4(text[at], text[at + 1])
                                                      : char32_t{text[at].unicode()});
    };
    qsizetype lastVisible = -1;
    for (qsizetype at = start; at < end;) {
        const int length = lengthAt(at);
        if (!invisibleAt(at)) {
            lastVisible = at;
            at += length;
            continue;
        }
        std::vector<Hidden> spaces;
        spacesOf(line, at, length, spaces);
        if (!spaces.empty()) {
            // A joiner shares its cluster with the character before it, which may be a space.
            std::vector<Hidden> visible;
            if (lastVisible >= 0) {
                spacesOf(line, lastVisible, lengthAt(lastVisible), visible);
            }
            qsizetype next = at + length;
            while (next < end && invisibleAt(next)) {
                next += lengthAt(next);
            }
            if (next < end) {
                spacesOf(line, next, lengthAt(next), visible);
            }
            for (const Hidden& space : spaces) {
                if (std::none_of(visible.begin(), visible.end(), [&](const Hidden& v) {
                        return v.font == space.font && samePlace(v.position, space.position);
                    })) {
                    hidden.push_back(space);
                }
            }
        }
        at += length;
    }
    return hidden;
}

PdfGlyphLine PdfGlyphReader::read(const QTextLayout& layout, int index) {
    const QTextLine line = layout.lineAt(index);
    const QList<QGlyphRun> runs = line.glyphRuns();
    const std::vector<Hidden> hidden = hiddenSpaces(layout, line);
    struct ToLearn {
        PdfFontSet::Font* font;
        QRawFont rawFont;
        std::set<quint32> open;
    };
    std::vector<ToLearn> toLearn;
    PdfGlyphLine out;
    out.reserve(static_cast<size_t>(runs.size()));
    for (const QGlyphRun& run : runs) {
        const QRawFont rawFont = run.rawFont();
        PdfFontSet::Font& font = fontOf(rawFont);
        const QList<quint32> glyphs = run.glyphIndexes();
        const QList<QPointF> positions = run.positions();
        PdfGlyphRun& glyphRun = out.emplace_back();
        glyphRun.font = &font;
        glyphRun.size = static_cast<float>(rawFont.pixelSize());
        glyphRun.glyphs.reserve(static_cast<size_t>(glyphs.size()));
        ToLearn* learning = nullptr;
        for (qsizetype i = 0; i < glyphs.size(); ++i) {
            const quint32 glyph = glyphs[i];
            if (!hidden.empty() && glyph == font.spaceGlyph &&
                std::any_of(hidden.begin(), hidden.end(),
                            [&](const Hidden& h) { return h.font == &font && samePlace(h.position, positions[i]); })) {
                continue;
            }
            if (!font.settled(glyph)) {
                if (!learning) {
                    const auto found =
                        std::find_if(toLearn.begin(), toLearn.end(), [&](const ToLearn& l) { return l.font == &font; });
                    learning = found != toLearn.end() ? &*found : &toLearn.emplace_back(ToLearn{&font, rawFont, {}});
                }
                learning->open.insert(glyph);
            }
            glyphRun.glyphs.push_back(
                {glyph, static_cast<float>(positions[i].x()), static_cast<float>(positions[i].y())});
        }
        if (glyphRun.glyphs.empty()) {
            out.pop_back();
        }
    }
    for (ToLearn& learning : toLearn) {
        m_fonts.learnGlyphs(*learning.font, learning.rawFont, layout, line, std::move(learning.open));
    }
    return out;
}

} // namespace quirevo::pdf
