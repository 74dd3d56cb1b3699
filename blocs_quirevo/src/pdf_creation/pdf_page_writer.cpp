/*
 * Paints a whole document through one QPainter into memory. The constructor already opens the
 * first page, so newPage() is called only between pages, and finish() comes last, once.
 */
#include "pdf_page_writer.h"

#include <QPageLayout>
#include <stdexcept>

#include "page_setup.h"

namespace quirevo::pdf {

using namespace Qt::StringLiterals;

PdfPageWriter::PdfPageWriter()
    : m_buffer(&m_bytes)
    , m_writer(&m_buffer) {
    m_buffer.open(QIODevice::WriteOnly);
    m_writer.setResolution(72);
    m_writer.setCreator(u"Orbel Quirevo"_s);
    // Without margins the painter's origin is the paper's corner, not that of a printable area.
    m_writer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF()));
    if (!m_painter.begin(&m_writer)) {
        throw std::runtime_error("the PDF writer could not start a document");
    }
    // The writer's pages are 842 points high; finishDocument() trims them to A4 at the top.
    m_painter.translate(0, m_writer.pageLayout().fullRectPoints().height() - kPageHeight);
}

void PdfPageWriter::newPage() {
    if (!m_writer.newPage()) {
        throw std::runtime_error("the PDF writer could not add a page");
    }
}

QByteArray PdfPageWriter::finish() {
    // Ending the painter makes the writer emit the rest of the file, so the buffer must still be
    // open.
    if (!m_painter.end()) {
        throw std::runtime_error("the PDF writer could not finish the document");
    }
    m_buffer.close();
    return m_bytes;
}

} // namespace quirevo::pdf
