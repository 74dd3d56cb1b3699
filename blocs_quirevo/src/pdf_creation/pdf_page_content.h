#pragma once

#include <QByteArray>
#include <QColor>
#include <QLineF>
#include <QPointF>
#include <QRectF>
#include <vector>

#include "pdf_glyph_line.h"

namespace quirevo::pdf {

// The drawing of one A4 page as a PDF content stream, in points with the origin at the page's
// top-left corner. Text is written as runs of glyphs, a line at a time, which keeps the stream a
// fraction of what a glyph-by-glyph writer makes.
class PdfPageContent {
public:
    PdfPageContent();

    // Draws a line where QTextLine::draw() would with `origin`.
    void drawLine(const PdfGlyphLine& line, QPointF origin, const QColor& colour = Qt::black);
    void fillRect(const QRectF& rect, const QColor& colour);
    void strokeLines(const std::vector<QLineF>& lines, double width, const QColor& colour);

    // The content stream, compressed.
    QByteArray finish();

private:
    void beginText();
    void endText();
    void setFill(const QColor& colour);
    void appendPoint(double x, double y);

    QByteArray m_out;
    bool m_inText = false;
    int m_font = 0;
    double m_fontSize = 0;
    QRgb m_fill = qRgb(0, 0, 0);
};

} // namespace quirevo::pdf
