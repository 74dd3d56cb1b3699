#include "pdf_page_content.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <string_view>

#include "page_setup.h"
#include "pdf_object_writer.h"

namespace quirevo::pdf {

namespace {

// A glyph this close to where the previous one's width puts it needs no correction: the layout
// rounds advances to 1/64 of a point, which would otherwise shift nearly every glyph. Two
// thousandths of an em are 0.024 points at 12 points, a twentieth of a pixel at 150 dpi; the
// error does not add up along a line, since `x` follows what was written.
constexpr double kNegligibleShift = 2;

// A glyph's two-byte code inside a literal string: half the bytes of hexadecimal, for the writer
// and for the compression. A bare carriage return is escaped too: readers take it for a line feed.
char* writeGlyph(char* out, quint32 glyph) {
    for (const char byte : {static_cast<char>(glyph >> 8), static_cast<char>(glyph & 0xFF)}) {
        if (byte == '(' || byte == ')' || byte == '\\') {
            *out++ = '\\';
            *out++ = byte;
        } else if (byte == '\r') {
            *out++ = '\\';
            *out++ = 'r';
        } else {
            *out++ = byte;
        }
    }
    return out;
}

char* writeText(char* out, std::string_view text) {
    return std::copy(text.begin(), text.end(), out);
}

void appendColour(QByteArray& out, QRgb rgb) {
    appendNumber(out, qRed(rgb) / 255.0);
    out += ' ';
    appendNumber(out, qGreen(rgb) / 255.0);
    out += ' ';
    appendNumber(out, qBlue(rgb) / 255.0);
}

} // namespace

PdfPageContent::PdfPageContent() {
    m_out.reserve(16 * 1024);
}

void PdfPageContent::appendPoint(double x, double y) {
    appendNumber(m_out, x);
    m_out += ' ';
    appendNumber(m_out, kPageHeight - y);
}

void PdfPageContent::beginText() {
    if (!m_inText) {
        m_out += "BT\n";
        m_inText = true;
    }
}

void PdfPageContent::endText() {
    if (m_inText) {
        m_out += "ET\n";
        m_inText = false;
    }
}

void PdfPageContent::setFill(const QColor& colour) {
    const QRgb rgb = colour.rgb();
    if (rgb != m_fill) {
        appendColour(m_out, rgb);
        m_out += " rg\n";
        m_fill = rgb;
    }
}

void PdfPageContent::drawLine(const PdfGlyphLine& line, QPointF origin, const QColor& colour) {
    for (const PdfGlyphRun& run : line) {
        const PdfFontSet::Font& font = *run.font;
        const double size = run.size;
        beginText();
        setFill(colour);
        if (font.resource != m_font || size != m_fontSize) {
            m_out += "/F";
            m_out += QByteArray::number(font.resource);
            m_out += ' ';
            appendNumber(m_out, size);
            m_out += " Tf\n";
            m_font = font.resource;
            m_fontSize = size;
        }
        // One array of glyphs per baseline; `x` follows where a reader puts the next glyph.
        // Written through a pointer into room made beforehand: the most a glyph can take is a
        // new baseline, two numbers and its escaped code.
        const qsizetype start = m_out.size();
        m_out.resize(start + static_cast<qsizetype>(run.glyphs.size()) * (2 * kMaxNumberLength + 32) + 8);
        char* out = m_out.data() + start;
        double x = 0;
        double baseline = std::nan("");
        for (const PdfGlyph& glyph : run.glyphs) {
            const double gx = origin.x() + glyph.x;
            const double gy = origin.y() + glyph.y;
            if (gy != baseline) {
                if (!std::isnan(baseline)) {
                    out = writeText(out, ")] TJ\n");
                }
                out = writeText(out, "1 0 0 1 ");
                out = writeNumber(out, gx);
                *out++ = ' ';
                out = writeNumber(out, kPageHeight - gy);
                out = writeText(out, " Tm [(");
                baseline = gy;
                x = gx;
            } else {
                const double shift = std::round((x - gx) * 1000 / size);
                if (std::abs(shift) >= kNegligibleShift) {
                    *out++ = ')';
                    out = writeNumber(out, shift, 0);
                    *out++ = '(';
                    x -= shift * size / 1000;
                }
            }
            out = writeGlyph(out, glyph.index);
            x += font.width(glyph.index) * size / 1000;
        }
        if (!std::isnan(baseline)) {
            out = writeText(out, ")] TJ\n");
        }
        m_out.truncate(out - m_out.constData());
    }
}

void PdfPageContent::fillRect(const QRectF& rect, const QColor& colour) {
    endText();
    setFill(colour);
    appendPoint(rect.left(), rect.bottom());
    m_out += ' ';
    appendNumber(m_out, rect.width());
    m_out += ' ';
    appendNumber(m_out, rect.height());
    m_out += " re f\n";
}

void PdfPageContent::strokeLines(const std::vector<QLineF>& lines, double width, const QColor& colour) {
    if (lines.empty()) {
        return;
    }
    endText();
    appendColour(m_out, colour.rgb());
    m_out += " RG ";
    appendNumber(m_out, width);
    // Qt's pens end in square caps.
    m_out += " w 2 J\n";
    for (const QLineF& line : lines) {
        appendPoint(line.x1(), line.y1());
        m_out += " m ";
        appendPoint(line.x2(), line.y2());
        m_out += " l\n";
    }
    m_out += "S\n";
}

QByteArray PdfPageContent::finish() {
    endText();
    QByteArray compressed = flate(m_out);
    m_out.clear();
    return compressed;
}

} // namespace quirevo::pdf
