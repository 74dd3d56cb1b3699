/*
 * Writes small PDF files by hand and reads the size of a JPEG from its header. A PDF grows front
 * to back in one string: each object notes its byte offset as it is added, and the closing table
 * is made from those offsets. Equal input gives equal bytes, so tests can compare documents
 * directly.
 */
#include "test_pdf.h"

#include <cstdio>

namespace quirevo::backend::test {

std::string makePdf(const std::vector<TestPage>& pages, const std::string& title) {
    std::string out = "%PDF-1.4\n";
    std::vector<std::size_t> offsets;
    const auto object = [&](const std::string& body) {
        offsets.push_back(out.size());
        out += std::to_string(offsets.size()) + " 0 obj\n" + body + "\nendobj\n";
    };
    object("<< /Type /Catalog /Pages 2 0 R >>");
    std::string kids;
    for (std::size_t i = 0; i < pages.size(); ++i) {
        // Objects 1 to 3 are catalog, page tree and title; page i then takes number 4 + 2i and its
        // content 5 + 2i. Two pages are thus objects 4 and 6 with contents 5 and 7, and the loop
        // below must add them in that order.
        kids += std::to_string(4 + 2 * i) + " 0 R ";
    }
    object("<< /Type /Pages /Kids [" + kids + "] /Count " + std::to_string(pages.size()) + " >>");
    object("<< /Title (" + title + ") >>");
    for (std::size_t i = 0; i < pages.size(); ++i) {
        const auto& p = pages[i];
        char box[96];
        std::snprintf(box, sizeof box, "[0 0 %.0f %.0f]", p.width, p.height);
        object("<< /Type /Page /Parent 2 0 R /MediaBox " + std::string(box) + " /Rotate " + std::to_string(p.rotate) +
               " /Contents " + std::to_string(5 + 2 * i) + " 0 R >>");
        std::string content = "0.2 g 50 50 200 100 re f";
        if (p.color) {
            content += " 0.9 0.1 0.1 rg 50 200 200 100 re f";
        }
        object("<< /Length " + std::to_string(content.size()) + " >>\nstream\n" + content + "\nendstream");
    }
    const std::size_t xref = out.size();
    out += "xref\n0 " + std::to_string(offsets.size() + 1) + "\n0000000000 65535 f \n";
    char line[24];
    for (const auto offset : offsets) {
        // A table entry must be exactly 20 bytes, so the space before the line end has to stay.
        std::snprintf(line, sizeof line, "%010zu 00000 n \n", offset);
        out += line;
    }
    out += "trailer\n<< /Size " + std::to_string(offsets.size() + 1) + " /Root 1 0 R /Info 3 0 R >>\nstartxref\n" +
           std::to_string(xref) + "\n%%EOF\n";
    return out;
}

std::string makePdf(int pageCount) {
    return makePdf(std::vector<TestPage>(static_cast<std::size_t>(pageCount)));
}

std::pair<int, int> jpegSize(const std::string& jpeg) {
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(jpeg[i]); };
    std::size_t i = 2;
    while (i + 9 < jpeg.size()) {
        if (byte(i) != 0xff) {
            return {0, 0};
        }
        const unsigned char marker = byte(i + 1);
        const std::size_t length = (byte(i + 2) << 8) | byte(i + 3);
        if (marker == 0xc0 || marker == 0xc1 || marker == 0xc2) {
            // Height comes before width in the frame header: the bytes 03 4a 02 53 give {595,
            // 842}.
            return {(byte(i + 7) << 8) | byte(i + 8), (byte(i + 5) << 8) | byte(i + 6)};
        }
        // The length counts its own two bytes but not the marker's, so a length of 16 moves i on
        // by 18.
        i += 2 + length;
    }
    return {0, 0};
}

} // namespace quirevo::backend::test
