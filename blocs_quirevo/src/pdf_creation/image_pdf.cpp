#include "image_pdf.h"

#include <algorithm>
#include <array>

#include "page_setup.h"

namespace quirevo::pdf {

PdfImage jpegImage(const QByteArray& bytes, const JpegInfo& info) {
    PdfImage image;
    image.samples = bytes; // shared, not copied
    image.dct = true;
    image.width = info.width;
    image.height = info.height;
    // Any count other than 1 or 3 is taken as CMYK, so this relies on readJpegInfo letting through
    // only 1, 3 and 4.
    image.colourSpace = info.components == 1 ? "/DeviceGray" : info.components == 3 ? "/DeviceRGB" : "/DeviceCMYK";
    image.invertedCmyk = info.components == 4 && info.adobe;
    image.orientation = info.orientation;
    return image;
}

void compressImage(PdfImage& image) {
    if (image.dct || image.flated) {
        return;
    }
    // flate() leaves room for the worst case behind its result; squeezed, a page keeps only its own.
    image.samples = flate(image.samples);
    image.samples.squeeze();
    if (!image.alpha.isEmpty()) {
        image.alpha = flate(image.alpha);
        image.alpha.squeeze();
    }
    image.flated = true;
}

namespace {

// Maps the image's unit square onto the rectangle (x, y, w, h) of the page, turned and mirrored
// as its EXIF orientation says, so that the photo stands upright.
std::array<double, 6> placement(int orientation, double x, double y, double w, double h) {
    // The six numbers a to f send a point (u, v) to (a·u + c·v + e, b·u + d·v + f), and the
    // image's stored top left corner is (0, 1). For orientation 6 that corner lands on (x + w, y +
    // h), the top right: a quarter turn clockwise.
    switch (orientation) {
    case 2:
        return {-w, 0, 0, h, x + w, y};
    case 3:
        return {-w, 0, 0, -h, x + w, y + h};
    case 4:
        return {w, 0, 0, -h, x, y + h};
    case 5:
        return {0, -h, -w, 0, x + w, y + h};
    case 6:
        return {0, -h, w, 0, x, y + h};
    case 7:
        return {0, h, w, 0, x, y};
    case 8:
        return {0, h, -w, 0, x + w, y};
    default:
        return {w, 0, 0, h, x, y};
    }
}

QByteArray imageEntries(const PdfImage& image, const char* colourSpace, int colours, bool dct) {
    QByteArray entries = "/Type /XObject /Subtype /Image /Width " + QByteArray::number(image.width) + " /Height " +
                         QByteArray::number(image.height) + " /ColorSpace " + colourSpace + " /BitsPerComponent " +
                         QByteArray::number(image.bitsPerComponent) +
                         (dct ? " /Filter /DCTDecode" : " /Filter /FlateDecode");
    if (image.predicted && !dct) {
        entries += " /DecodeParms << /Predictor 15 /Colors " + QByteArray::number(colours) + " /BitsPerComponent " +
                   QByteArray::number(image.bitsPerComponent) + " /Columns " + QByteArray::number(image.width) + " >>";
    }
    return entries;
}

int colourCount(const char* colourSpace) {
    return qstrcmp(colourSpace, "/DeviceGray") == 0 ? 1 : qstrcmp(colourSpace, "/DeviceCMYK") == 0 ? 4 : 3;
}

} // namespace

ImagePdf::ImagePdf(qsizetype expectedSize)
    : m_pdf(expectedSize)
    , m_catalog(m_pdf.reserve())
    , m_tree(m_pdf.reserve()) {}

void ImagePdf::addPage(const PdfImage& image) {
    const bool turned = image.orientation >= 5;
    const double shownWidth = turned ? image.height : image.width;
    const double shownHeight = turned ? image.width : image.height;
    const bool landscape = shownWidth > shownHeight;
    const double pageWidth = landscape ? kPageHeight : kPageWidth;
    const double pageHeight = landscape ? kPageWidth : kPageHeight;
    const double scale = std::min((pageWidth - 2 * kMargin) / shownWidth, (pageHeight - 2 * kMargin) / shownHeight);
    const double w = shownWidth * scale;
    const double h = shownHeight * scale;
    const auto m = placement(image.orientation, (pageWidth - w) / 2, (pageHeight - h) / 2, w, h);

    const bool raw = !image.dct && !image.flated;
    const QByteArray samples = raw ? flate(image.samples) : image.samples;
    const QByteArray alpha = raw && !image.alpha.isEmpty() ? flate(image.alpha) : image.alpha;
    const QByteArray content = "q " + pdfNumber(m[0]) + ' ' + pdfNumber(m[1]) + ' ' + pdfNumber(m[2]) + ' ' +
                               pdfNumber(m[3]) + ' ' + pdfNumber(m[4]) + ' ' + pdfNumber(m[5]) + " cm /Im0 Do Q";

    const int page = m_pdf.reserve();
    const int contents = m_pdf.reserve();
    const int picture = m_pdf.reserve();
    const int mask = alpha.isEmpty() ? 0 : m_pdf.reserve();
    m_pages.append(page);
    m_pdf.object(page, "<< /Type /Page /Parent " + pdfReference(m_tree) + " /MediaBox [0 0 " + pdfNumber(pageWidth) +
                           ' ' + pdfNumber(pageHeight) + "] /Resources << /XObject << /Im0 " + pdfReference(picture) +
                           " >> >> /Contents " + pdfReference(contents) + " >>");
    m_pdf.stream(contents, {}, content);
    QByteArray entries = imageEntries(image, image.colourSpace, colourCount(image.colourSpace), image.dct);
    if (image.invertedCmyk) {
        entries += " /Decode [1 0 1 0 1 0 1 0]";
    }
    if (mask > 0) {
        entries += " /SMask " + pdfReference(mask);
    }
    m_pdf.stream(picture, entries, samples);
    if (mask > 0) {
        m_pdf.stream(mask, imageEntries(image, "/DeviceGray", 1, false), alpha);
    }
}

QByteArray ImagePdf::finish() {
    QByteArray kids;
    for (int page : m_pages) {
        if (!kids.isEmpty()) {
            kids += ' ';
        }
        kids += pdfReference(page);
    }
    m_pdf.object(m_catalog, "<< /Type /Catalog /Pages " + pdfReference(m_tree) + " >>");
    m_pdf.object(m_tree, "<< /Type /Pages /Kids [" + kids + "] /Count " + QByteArray::number(m_pages.size()) + " >>");
    return m_pdf.finish(m_catalog, 0);
}

QByteArray writeImagePdf(const PdfImage& image) {
    // Written by hand, which keeps a large JPEG to a single copy on its way into the document.
    ImagePdf pdf(image.samples.size() + image.alpha.size());
    pdf.addPage(image);
    return pdf.finish();
}

} // namespace quirevo::pdf
