/*
 * Builds small PDF files out of grey bars, with a coloured box on request. demoPdf adds the
 * objects in a fixed order, because their references to each other are numbers worked out
 * beforehand, and pageContent supplies the drawing commands for each page. The same input gives
 * the same drawing, as nothing is random.
 */
#include "demo_documents.h"

#include "pdf_objects.h"

namespace quirevo::backend {

namespace {

// Fixed notation, because PDF numbers can't have an exponent: 595 becomes "595.00".
std::string number(double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%.2f", value);
    return text;
}

// Grey bars where a page would have its lines of text, and a picture box when in colour.
std::string pageContent(const DemoDocument& document, int page) {
    const double margin = document.widthPt * 0.12;
    const double width = document.widthPt - 2 * margin;
    // PDF measures y from the bottom of the page, so places near the top are subtracted from the
    // height.
    std::string content = "0.35 g\n" + number(margin) + " " + number(document.heightPt - margin - 28) + " " +
                          number(width * 0.6) + " 18 re f\n0.55 g\n";
    double y = document.heightPt - margin - 70;
    const double bottom = document.colour ? document.heightPt * 0.45 : margin;
    for (int line = 0; y > bottom; ++line, y -= 20) {
        const double length = width * (0.7 + 0.3 * ((line * 7 + page * 3) % 5) / 4.0);
        content += number(margin) + " " + number(y) + " " + number(length) + " 8 re f\n";
    }
    if (document.colour) {
        const double hue = (page % 3) / 3.0;
        // The box ends 20 points below the height at which the bars stop, so the two never
        // overlap.
        content += number(0.9 - hue * 0.5) + " " + number(0.3 + hue * 0.4) + " " + number(0.2 + hue * 0.6) + " rg\n" +
                   number(margin) + " " + number(margin) + " " + number(width) + " " +
                   number(document.heightPt * 0.45 - margin - 20) + " re f\n";
    }
    return content;
}

} // namespace

std::string demoPdf(const DemoDocument& document) {
    // Objects: 1 catalog, 2 page tree, 3 info, then per page: page, content.
    PdfObjects pdf;
    pdf.add("<< /Type /Catalog /Pages 2 0 R >>");
    std::string kids;
    for (int i = 0; i < document.pages; ++i) {
        // Page i is object 4 + 2i and its content 5 + 2i: the first page takes 4 and 5, the second
        // 6 and 7. An object added before the pages would shift all of these.
        kids += std::to_string(4 + 2 * i) + " 0 R ";
    }
    pdf.add("<< /Type /Pages /Kids [ " + kids + "] /Count " + std::to_string(document.pages) + " >>");
    pdf.add("<< /Title (" + document.title + ") /Producer (Quirevo stand-in) >>");
    for (int i = 0; i < document.pages; ++i) {
        pdf.add("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 " + number(document.widthPt) + " " +
                number(document.heightPt) + "] /Resources << >> /Contents " + std::to_string(5 + 2 * i) + " 0 R >>");
        const std::string content = pageContent(document, i);
        // The length counts the content alone, not the line break before endstream.
        pdf.add("<< /Length " + std::to_string(content.size()) + " >>\nstream\n" + content + "\nendstream");
    }
    return pdf.finish();
}

} // namespace quirevo::backend
