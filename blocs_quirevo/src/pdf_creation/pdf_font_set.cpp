#include "pdf_font_set.h"

#include <QMutex>
#include <QTextLayout>
#include <QtEndian>
#include <cmath>
#include <set>
#include <stdexcept>

#include "invisible_characters.h"

namespace quirevo::pdf {

namespace {

// Enough for a subset that draws like the original; layout tables and the character map are left
// behind, since the pages name glyphs directly.
constexpr const char* kEmbeddedTables[] = {"head", "hhea", "hmtx", "maxp", "loca", "glyf",
                                           "cvt ", "fpgm", "prep", "OS/2", "post", "name"};

// Resource numbers are handed out once per process, so that the parts of a document, drawn on
// threads of their own, agree on them.
int resourceNumber(const QString& key) {
    static QMutex mutex;
    static QHash<QString, int> numbers;
    const QMutexLocker lock(&mutex);
    auto found = numbers.constFind(key);
    if (found == numbers.cend()) {
        found = numbers.insert(key, static_cast<int>(numbers.size()) + 1);
    }
    return *found;
}

quint16 read16(const QByteArray& table, qsizetype offset) {
    if (offset + 2 > table.size()) {
        throw std::runtime_error("font table too short");
    }
    return qFromBigEndian<quint16>(table.constData() + offset);
}

void readWidths(PdfFontSet::Font& font) {
    const QByteArray head = font.tables.value("head");
    const QByteArray hhea = font.tables.value("hhea");
    const QByteArray hmtx = font.tables.value("hmtx");
    font.unitsPerEm = read16(head, 18);
    if (font.unitsPerEm <= 0) {
        throw std::runtime_error("font without units per em");
    }
    const int metrics = read16(hhea, 34);
    font.widths.reserve(static_cast<size_t>(metrics));
    for (int i = 0; i < metrics; ++i) {
        // Rounded as written, so that the pages place glyphs where a reader will.
        font.widths.push_back(std::round(read16(hmtx, 4 * i) * 1000'000.0 / font.unitsPerEm) / 1000);
    }
}

using TextRank = PdfFontSet::Font::TextRank;

// The text a glyph stands for, out of the characters of its cluster: the invisible ones only when
// nothing else is there.
std::pair<QString, TextRank> glyphText(const QString& characters, quint32 glyph, quint32 spaceGlyph) {
    if (characters.isEmpty()) {
        return {characters, TextRank::None};
    }
    if (characters == u" " && glyph == spaceGlyph) {
        return {characters, TextRank::Space};
    }
    QString visible;
    for (const char32_t c : characters.toUcs4()) {
        if (!isInvisibleCharacter(c)) {
            visible += QString::fromUcs4(&c, 1);
        }
    }
    return visible.isEmpty() ? std::pair{characters, TextRank::Invisible} : std::pair{visible, TextRank::Real};
}

int codePointLength(const QString& text, qsizetype at, qsizetype end) {
    return at + 1 < end && text[at].isHighSurrogate() && text[at + 1].isLowSurrogate() ? 2 : 1;
}

char32_t codePoint(const QString& text, qsizetype at, int length) {
    return length == 2 ? QChar::surrogateToUcs4(text[at], text[at + 1]) : char32_t{text[at].unicode()};
}

// The characters of the line that each of `glyphs` stands for: asking the line for each
// character's glyphs tells which cluster a glyph draws; its first cluster counts.
std::map<quint32, QString> clusterTexts(const QString& text, const QTextLine& line, const QRawFont& rawFont,
                                        const std::set<quint32>& glyphs) {
    const qsizetype start = line.textStart();
    const qsizetype end = start + line.textLength();
    std::map<quint32, bool> collecting; // glyph → still collecting its first cluster
    for (const quint32 glyph : glyphs) {
        collecting.emplace(glyph, false);
    }
    std::map<quint32, QString> learnt;
    for (qsizetype at = start; at < end;) {
        const int length = codePointLength(text, at, end);
        std::set<quint32> here;
        for (const QGlyphRun& run : line.glyphRuns(static_cast<int>(at), length)) {
            if (run.rawFont() == rawFont) {
                here.insert(run.glyphIndexes().cbegin(), run.glyphIndexes().cend());
            }
        }
        for (auto& [glyph, collects] : collecting) {
            const bool shown = here.contains(glyph);
            if (shown && (collects || !learnt.contains(glyph))) {
                learnt[glyph] += text.mid(at, length);
                collects = true;
            } else if (!shown) {
                collects = false;
            }
        }
        at += length;
    }
    return learnt;
}

} // namespace

double PdfFontSet::Font::width(quint32 glyph) const {
    if (widths.empty()) {
        return 0;
    }
    // Glyphs past the metrics list share its last width.
    return glyph < widths.size() ? widths[glyph] : widths.back();
}

bool PdfFontSet::Font::settled(quint32 glyph) const {
    const auto found = glyphs.find(glyph);
    if (found == glyphs.end()) {
        return false;
    }
    // A missing glyph never gets a text.
    return glyph == 0 || found->second.rank >= (glyph == spaceGlyph ? TextRank::Space : TextRank::Real);
}

void PdfFontSet::Font::offer(quint32 glyph, const QString& text, TextRank rank) {
    auto [at, added] = glyphs.try_emplace(glyph, GlyphText{text, rank});
    if (!added && rank > at->second.rank) {
        at->second = {text, rank};
    }
}

PdfFontSet::Font& PdfFontSet::font(const QRawFont& rawFont) {
    const QString family = rawFont.familyName();
    const QString style = rawFont.styleName();
    const int resource = resourceNumber(family + u'\n' + style);
    std::unique_ptr<Font>& font = m_fonts[resource];
    if (!font) {
        font = std::make_unique<Font>();
        font->resource = resource;
        font->postScriptName = family;
        font->postScriptName.remove(u' ');
        for (const char* tag : kEmbeddedTables) {
            const QByteArray table = rawFont.fontTable(tag);
            if (!table.isEmpty()) {
                font->tables.insert(tag, table);
            }
        }
        if (!font->tables.contains("glyf") || !font->tables.contains("hmtx")) {
            throw std::runtime_error("font " + family.toStdString() + " has no TrueType outlines to embed");
        }
        readWidths(*font);
        const QChar space(u' ');
        int count = 1;
        if (!rawFont.glyphIndexesForChars(&space, 1, &font->spaceGlyph, &count) || count != 1) {
            font->spaceGlyph = 0;
        }
    }
    return *font;
}

void PdfFontSet::learnGlyphs(Font& font, const QRawFont& rawFont, const QTextLayout& layout, const QTextLine& line,
                             std::set<quint32> open) {
    const QString text = layout.text();
    const qsizetype start = line.textStart();
    const qsizetype end = start + line.textLength();

    if (open.erase(0) > 0) {
        font.offer(0, {}, TextRank::None);
    }
    // Glyphs seen before get a better text only from a character they are the font's own glyph
    // for; the clusters below are asked only about new glyphs, so that a glyph that stays
    // unsettled (the hyphen of a soft hyphen) costs little on every line it is on.
    std::set<quint32> fresh;
    for (const quint32 glyph : open) {
        if (!font.glyphs.contains(glyph)) {
            fresh.insert(glyph);
        }
    }
    // Most glyphs are the font's own for a character. Invisible characters are left to the
    // clusters: shaping draws them with other glyphs.
    for (qsizetype at = start; at < end && !open.empty();) {
        const int length = codePointLength(text, at, end);
        quint32 glyph = 0;
        int count = 1;
        if (!isInvisibleCharacter(codePoint(text, at, length)) &&
            rawFont.glyphIndexesForChars(text.constData() + at, length, &glyph, &count) && count == 1 && glyph != 0 &&
            open.contains(glyph)) {
            const auto [chosen, rank] = glyphText(text.mid(at, length), glyph, font.spaceGlyph);
            font.offer(glyph, chosen, rank);
            fresh.erase(glyph);
            if (font.settled(glyph)) {
                open.erase(glyph);
            }
        }
        at += length;
    }
    if (fresh.empty()) {
        return;
    }
    // The rest stand for a cluster of characters (a ligature, a form of a letter that depends on
    // its neighbours).
    std::map<quint32, QString> learnt = clusterTexts(text, line, rawFont, fresh);
    for (const quint32 glyph : fresh) {
        const auto [chosen, rank] = glyphText(learnt[glyph], glyph, font.spaceGlyph);
        font.offer(glyph, chosen, rank);
    }
}

void PdfFontSet::merge(PdfFontSet&& other) {
    for (auto& [resource, font] : other.m_fonts) {
        std::unique_ptr<Font>& own = m_fonts[resource];
        if (!own) {
            own = std::move(font);
            continue;
        }
        for (auto& [glyph, text] : font->glyphs) {
            own->offer(glyph, text.text, text.rank);
        }
    }
    other.m_fonts.clear();
}

} // namespace quirevo::pdf
