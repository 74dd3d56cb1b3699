/*
 * Lays one prepared image on an A4 page and writes the PDF objects for it. jpegImage describes an
 * undecoded JPEG; writeImagePdf takes that or raw samples, chooses the page's direction and scale,
 * gets the drawing matrix from placement and writes the objects. The dct flag must agree with the
 * bytes, since it selects both the compression step and the filter named in the stream.
 */
#include "image_pdf.h"

#include <QList>
#include <algorithm>
#include <array>

#include "page_setup.h"
#include "pdf_object_writer.h"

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

// Shared by the picture and its mask, which must have the same size and depth; only the colour
// space and filter differ.
QByteArray imageEntries(const PdfImage& image, const char* colourSpace, bool dct) {
    return "/Type /XObject /Subtype /Image /Width " + QByteArray::number(image.width) + " /Height " +
           QByteArray::number(image.height) + " /ColorSpace " + colourSpace + " /BitsPerComponent " +
           QByteArray::number(image.bitsPerComponent) + (dct ? " /Filter /DCTDecode" : " /Filter /FlateDecode");
}

} // namespace

QByteArray writeImagePdf(const PdfImage& image) {
    // Orientations 5 to 8 swap the sides: a 4000 × 3000 photo with orientation 6 is shown as 3000
    // × 4000 and gets a portrait page.
    const bool turned = image.orientation >= 5;
    const double shownWidth = turned ? image.height : image.width;
    const double shownHeight = turned ? image.width : image.height;
    const bool landscape = shownWidth > shownHeight;
    const double pageWidth = landscape ? kPageHeight : kPageWidth;
    const double pageHeight = landscape ? kPageWidth : kPageHeight;
    // The smaller ratio keeps both sides within the margins. An upright 4000 × 3000 image has
    // 728.5 × 481.9 points available, giving ratios of 0.182 and 0.161, so it is drawn about 642.5
    // × 481.9. Small images are enlarged in the same way.
    const double scale = std::min((pageWidth - 2 * kMargin) / shownWidth, (pageHeight - 2 * kMargin) / shownHeight);
    const double w = shownWidth * scale;
    const double h = shownHeight * scale;
    const auto m = placement(image.orientation, (pageWidth - w) / 2, (pageHeight - h) / 2, w, h);

    // JPEG data is already compressed and its filter expects the file's bytes unchanged; raw
    // samples are deflated to match the other filter.
    const QByteArray samples = image.dct ? image.samples : flate(image.samples);
    const QByteArray alpha = image.alpha.isEmpty() ? QByteArray() : flate(image.alpha);
    const QByteArray content = "q " + pdfNumber(m[0]) + ' ' + pdfNumber(m[1]) + ' ' + pdfNumber(m[2]) + ' ' +
                               pdfNumber(m[3]) + ' ' + pdfNumber(m[4]) + ' ' + pdfNumber(m[5]) + " cm /Im0 Do Q";

    // Written by hand, which keeps a large JPEG to a single copy on its way into the document.
    PdfObjectWriter pdf(samples.size() + alpha.size());
    // Numbers are reserved before anything is written, so that an object can refer to one that
    // comes later, as the page does to its contents and picture.
    const int catalog = pdf.reserve();
    const int tree = pdf.reserve();
    const int page = pdf.reserve();
    const int contents = pdf.reserve();
    const int picture = pdf.reserve();
    // Zero stands for no mask and is tested below before the mask is referred to or written.
    const int mask = alpha.isEmpty() ? 0 : pdf.reserve();
    pdf.object(catalog, "<< /Type /Catalog /Pages " + pdfReference(tree) + " >>");
    pdf.object(tree, "<< /Type /Pages /Kids [" + pdfReference(page) + "] /Count 1 >>");
    pdf.object(page, "<< /Type /Page /Parent " + pdfReference(tree) + " /MediaBox [0 0 " + pdfNumber(pageWidth) + ' ' +
                         pdfNumber(pageHeight) + "] /Resources << /XObject << /Im0 " + pdfReference(picture) +
                         " >> >> /Contents " + pdfReference(contents) + " >>");
    pdf.stream(contents, {}, content);
    QByteArray entries = imageEntries(image, image.colourSpace, image.dct);
    // Reverses the range of all four channels, so a stored 0 is read as full ink and the highest
    // value as none.
    if (image.invertedCmyk) {
        entries += " /Decode [1 0 1 0 1 0 1 0]";
    }
    if (mask > 0) {
        entries += " /SMask " + pdfReference(mask);
    }
    pdf.stream(picture, entries, samples);
    if (mask > 0) {
        pdf.stream(mask, imageEntries(image, "/DeviceGray", false), alpha);
    }
    return pdf.finish(catalog, 0);
}

} // namespace quirevo::pdf
