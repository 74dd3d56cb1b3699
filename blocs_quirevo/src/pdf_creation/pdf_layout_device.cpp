/*
 * Binds the writer to a buffer declared before it, so the buffer outlives it.
 */
#include "pdf_layout_device.h"

namespace quirevo::pdf {

PdfLayoutDevice::PdfLayoutDevice()
    : m_writer(&m_nowhere) {
    m_writer.setResolution(72);
}

} // namespace quirevo::pdf
