#pragma once

#include <QBuffer>
#include <QPdfWriter>

namespace quirevo::pdf {

// What text is laid out for: 72 units per inch, so that a layout's units are the page's points,
// with the font metrics of a PDF device. Nothing is painted on it.
class PdfLayoutDevice {
public:
    PdfLayoutDevice();
    PdfLayoutDevice(const PdfLayoutDevice&) = delete;
    PdfLayoutDevice& operator=(const PdfLayoutDevice&) = delete;

    QPaintDevice* get() { return &m_writer; }

private:
    QBuffer m_nowhere;
    QPdfWriter m_writer;
};

} // namespace quirevo::pdf
