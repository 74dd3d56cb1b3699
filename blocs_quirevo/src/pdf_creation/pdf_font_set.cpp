#include "pdf_font_set.h"

#include <QMutex>
#include <QTextLayout>
#include <QtEndian>
#include <cmath>
#include <set>
#include <stdexcept>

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

} // namespace

double PdfFontSet::Font::width(quint32 glyph) const {
    if (widths.empty()) {
        return 0;
    }
    // Glyphs past the metrics list share its last width.
    return glyph < widths.size() ? widths[glyph] : widths.back();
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
    }
    return *font;
}

void PdfFontSet::learnGlyphs(Font& font, const QRawFont& rawFont, const QTextLayout& layout, const QTextLine& line) {
    const QString text = layout.text();
    const qsizetype start = line.textStart();
    const qsizetype end = start + line.textLength();
    const auto codePointLength = [&](qsizetype at) {
        return at + 1 < end && text[at].isHighSurrogate() && text[at + 1].isLowSurrogate() ? 2 : 1;
    };

    std::map<quint32, bool> open; // glyph → still collecting its first cluster
    for (const QGlyphRun& run : line.glyphRuns()) {
        if (run.rawFont() != rawFont) {
            continue;
        }
        for (quint32 glyph : run.glyphIndexes()) {
            if (!font.glyphs.contains(glyph)) {
                open.emplace(glyph, false);
            }
        }
    }
    // Most glyphs are the font's own for a character.
    for (qsizetype at = start; at < end && !open.empty();) {
        const int length = codePointLength(at);
        quint32 glyph = 0;
        int count = 1;
        if (rawFont.glyphIndexesForChars(text.constData() + at, length, &glyph, &count) && count == 1 && glyph != 0 &&
            open.erase(glyph) > 0) {
            font.glyphs.emplace(glyph, text.mid(at, length));
        }
        at += length;
    }
    if (open.empty()) {
        return;
    }
    // The rest stand for a cluster of characters (a ligature, a form of a letter that depends on
    // its neighbours): asking the line for each character's glyphs tells which cluster.
    std::map<quint32, QString> learnt;
    for (qsizetype at = start; at < end;) {
        const int length = codePointLength(at);
        std::set<quint32> here;
        for (const QGlyphRun& run : line.glyphRuns(static_cast<int>(at), length)) {
            if (run.rawFont() == rawFont) {
                here.insert(run.glyphIndexes().cbegin(), run.glyphIndexes().cend());
            }
        }
        for (auto& [glyph, collecting] : open) {
            const bool shown = here.contains(glyph);
            if (shown && (collecting || !learnt.contains(glyph))) {
                learnt[glyph] += text.mid(at, length);
                collecting = true;
            } else if (!shown) {
                collecting = false;
            }
        }
        at += length;
    }
    for (const auto& [glyph, collecting] : open) {
        font.glyphs.try_emplace(glyph, glyph == 0 ? QString() : learnt[glyph]);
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
            auto [at, added] = own->glyphs.try_emplace(glyph, text);
            if (!added && at->second.isEmpty()) {
                at->second = text;
            }
        }
    }
    other.m_fonts.clear();
}

} // namespace quirevo::pdf
