#pragma once

#include <QBuffer>
#include <QByteArray>
#include <QPainter>
#include <QPdfWriter>

namespace quirevo::pdf {

// Portrait A4 pages painted in points (72 units per inch) with the origin at the page's top-left
// corner; margins are left to the caller.
class PdfPageWriter {
public:
    PdfPageWriter();
    PdfPageWriter(const PdfPageWriter&) = delete;
    PdfPageWriter& operator=(const PdfPageWriter&) = delete;

    QPainter& painter() { return m_painter; }
    QPaintDevice* device() { return &m_writer; }

    void newPage();
    // Ends the document and returns its bytes.
    QByteArray finish();

private:
    QByteArray m_bytes;
    QBuffer m_buffer;
    QPdfWriter m_writer;
    QPainter m_painter;
};

} // namespace quirevo::pdf
