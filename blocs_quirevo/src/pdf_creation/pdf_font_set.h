#pragma once

#include <QByteArray>
#include <QHash>
#include <QRawFont>
#include <QString>
#include <map>
#include <memory>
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
        // Every glyph drawn, with its text; empty when none could be told (a missing glyph).
        std::map<quint32, QString> glyphs;

        double width(quint32 glyph) const;
    };

    // The font of a glyph run, added at its first use. Asks the font for its names: callers
    // keep the answer for the runs of the same font that follow.
    Font& font(const QRawFont& rawFont);
    // Records the glyphs of `line` that are new to `font`, with their text.
    void learnGlyphs(Font& font, const QRawFont& rawFont, const QTextLayout& layout, const QTextLine& line);

    void merge(PdfFontSet&& other);
    const std::map<int, std::unique_ptr<Font>>& fonts() const { return m_fonts; }

private:
    std::map<int, std::unique_ptr<Font>> m_fonts;
};

} // namespace quirevo::pdf
