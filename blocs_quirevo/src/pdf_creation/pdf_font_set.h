#pragma once

#include <QByteArray>
#include <QHash>
#include <QRawFont>
#include <QString>
#include <map>
#include <memory>
#include <set>
#include <vector>

class QTextLayout;
class QTextLine;

namespace quirevo::pdf {

// The fonts a document shows, each with the glyphs drawn and the text every glyph stands for:
// what the document writer embeds, and what lets readers copy the text out again.
// One set per thread that draws (Qt's fonts belong to the thread that made them); the sets of a
// document's parts are merged before it is written.
class PdfFontSet {
public:
    struct Font {
        // Names the font in every page's resources, the same in every part of a document.
        int resource = 0;
        QString postScriptName;
        // The TrueType tables an embedded subset is made of, as the layout's font has them.
        QHash<QByteArray, QByteArray> tables;
        double unitsPerEm = 1000;
        // Advance widths in thousandths of an em, as the document's widths list gives them.
        std::vector<double> widths;
        // The glyph of U+0020; shaping draws invisible characters with it too.
        quint32 spaceGlyph = 0;

        // How good a glyph's text is: a later line may give a better one.
        enum class TextRank : quint8 {
            None,      // none could be told (a missing glyph)
            Invisible, // only characters that are never drawn
            Real,
            Space, // U+0020 for the space glyph: searching a document for words relies on it
        };
        struct GlyphText {
            QString text;
            TextRank rank = TextRank::None;
        };
        // Every glyph drawn, with its text.
        std::map<quint32, GlyphText> glyphs;

        double width(quint32 glyph) const;
        // Whether the glyph's text is known as well as it can be, so no later line can better it.
        bool settled(quint32 glyph) const;
        // Takes `text` for `glyph` when it is better than what the glyph has.
        void offer(quint32 glyph, const QString& text, TextRank rank);
    };

    // The font of a glyph run, added at its first use. Asks the font for its names: callers
    // keep the answer for the runs of the same font that follow.
    Font& font(const QRawFont& rawFont);
    // Records the text of the glyphs `open` of `line`, drawn in `font`: glyphs new to it or not
    // settled.
    void learnGlyphs(Font& font, const QRawFont& rawFont, const QTextLayout& layout, const QTextLine& line,
                     std::set<quint32> open);

    void merge(PdfFontSet&& other);
    const std::map<int, std::unique_ptr<Font>>& fonts() const { return m_fonts; }

private:
    std::map<int, std::unique_ptr<Font>> m_fonts;
};

} // namespace quirevo::pdf
