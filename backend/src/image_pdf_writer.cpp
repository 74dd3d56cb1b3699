/*
 * Collects JPEG pages in memory and writes them out as one PDF. addPage only stores a page; finish
 * then lays out all objects in a fixed numbering, because the page tree and the pages refer to
 * objects by number before these are added. finish starts from a new PdfObjects and leaves the
 * stored pages alone, so it can be called again.
 */
#include "image_pdf_writer.h"

#include <cstdio>

#include "pdf_objects.h"

namespace quirevo::backend {

namespace {

// UTF-16BE hex string with byte order mark: PDF's way of holding any Unicode text.
std::string pdfText(const std::string& utf8) {
    // Decodes the UTF-8 first, then encodes as UTF-16. For example, the bytes C3 A4 give (0x03 <<
    // 6) | 0x24 = 0xE4, written as 00E4.
    std::u32string codepoints;
    for (std::size_t i = 0; i < utf8.size();) {
        const auto c = static_cast<unsigned char>(utf8[i]);
        char32_t cp = c;
        std::size_t len = 1;
        if (c >= 0xf0) {
            cp = c & 0x07;
            len = 4;
        } else if (c >= 0xe0) {
            cp = c & 0x0f;
            len = 3;
        } else if (c >= 0xc0) {
            cp = c & 0x1f;
            len = 2;
        }
        // The second bound stops a sequence cut off at the end of the text from reading past it.
        for (std::size_t k = 1; k < len && i + k < utf8.size(); ++k) {
            cp = (cp << 6) | (static_cast<unsigned char>(utf8[i + k]) & 0x3f);
        }
        codepoints.push_back(cp);
        i += len;
    }
    std::string out = "<FEFF";
    char buffer[8];
    const auto unit = [&](unsigned value) {
        std::snprintf(buffer, sizeof buffer, "%04X", value & 0xffff);
        out += buffer;
    };
    for (const char32_t cp : codepoints) {
        if (cp >= 0x10000) {
            // Code points above the 16-bit range need a surrogate pair: U+1F600 leaves v = 0xF600,
            // which gives D83D and DE00.
            const auto v = static_cast<unsigned>(cp - 0x10000);
            unit(0xd800 + (v >> 10));
            unit(0xdc00 + (v & 0x3ff));
        } else {
            unit(static_cast<unsigned>(cp));
        }
    }
    return out + ">";
}

} // namespace

// The pixel size must be that of the JPEG itself; the size in points sets the page and may have
// any ratio to it, since the image is stretched to fit.
void ImagePdfWriter::addPage(std::string jpeg, int pixelWidth, int pixelHeight, double widthPt, double heightPt) {
    m_pages.push_back({std::move(jpeg), pixelWidth, pixelHeight, widthPt, heightPt});
}

std::string ImagePdfWriter::finish() const {
    // Objects: 1 catalog, 2 page tree, 3 info, then per page: page, content, image.
    PdfObjects pdf;
    // Must match the order of the add calls below: page 0 takes objects 4, 5 and 6, page 1 takes
    // 7, 8 and 9. Another object added before or between them shifts the references.
    const auto pageObject = [](std::size_t index) { return 4 + 3 * index; };
    pdf.add("<< /Type /Catalog /Pages 2 0 R >>");
    std::string kids;
    for (std::size_t i = 0; i < m_pages.size(); ++i) {
        kids += std::to_string(pageObject(i)) + " 0 R ";
    }
    pdf.add("<< /Type /Pages /Kids [ " + kids + "] /Count " + std::to_string(m_pages.size()) + " >>");
    pdf.add("<< /Title " + pdfText(m_title) + " /Producer (Quirevo stand-in) >>");
    for (std::size_t i = 0; i < m_pages.size(); ++i) {
        const Page& p = m_pages[i];
        const std::size_t pageId = pageObject(i);
        pdf.add("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 " + PdfObjects::number(p.widthPt) + " " +
                PdfObjects::number(p.heightPt) + "] /Resources << /XObject << /Im0 " + std::to_string(pageId + 2) +
                " 0 R >> >> /Contents " + std::to_string(pageId + 1) + " 0 R >>");
        // A PDF image is drawn in a unit square, so the matrix scales it to the page width and
        // height with its corner at the origin.
        const std::string content =
            "q " + PdfObjects::number(p.widthPt) + " 0 0 " + PdfObjects::number(p.heightPt) + " 0 0 cm /Im0 Do Q";
        pdf.add("<< /Length " + std::to_string(content.size()) + " >>\nstream\n" + content + "\nendstream");
        // DCTDecode lets the JPEG bytes go in unchanged. The dictionary declares 8-bit RGB, so the
        // JPEG must have three colour channels.
        pdf.add("<< /Type /XObject /Subtype /Image /Width " + std::to_string(p.pixelWidth) + " /Height " +
                std::to_string(p.pixelHeight) + " /ColorSpace /DeviceRGB /BitsPerComponent 8 /Filter /DCTDecode" +
                " /Length " + std::to_string(p.jpeg.size()) + " >>\nstream\n" + p.jpeg + "\nendstream");
    }
    return pdf.finish();
}

} // namespace quirevo::backend
