/*
 * Builds a PDF in one growing string and notes the byte offset of each added object, from which
 * finish() writes the cross-reference table.
 */
#include "pdf_objects.h"

#include <cstdio>

namespace quirevo::backend {

PdfObjects::PdfObjects()
    : m_out("%PDF-1.4\n%\xe2\xe3\xcf\xd3\n") {}

std::size_t PdfObjects::add(const std::string& body) {
    m_offsets.push_back(m_out.size());
    m_out += std::to_string(m_offsets.size()) + " 0 obj\n" + body + "\nendobj\n";
    return m_offsets.size();
}

std::string PdfObjects::finish() {
    const std::size_t xref = m_out.size();
    m_out += "xref\n0 " + std::to_string(m_offsets.size() + 1) + "\n0000000000 65535 f \n";
    char line[24];
    for (const std::size_t offset : m_offsets) {
        // Each entry must be exactly 20 bytes, hence the blank before the newline. The header
        // takes 15 bytes, so object 1 is listed at 0000000015.
        std::snprintf(line, sizeof line, "%010zu 00000 n \n", offset);
        m_out += line;
    }
    m_out += "trailer\n<< /Size " + std::to_string(m_offsets.size() + 1) + " /Root 1 0 R /Info 3 0 R >>\nstartxref\n" +
             std::to_string(xref) + "\n%%EOF\n";
    return m_out;
}

std::string PdfObjects::number(double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%.2f", value);
    return text;
}

} // namespace quirevo::backend
