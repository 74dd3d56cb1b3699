#include "image_pdf.h"

#include <QList>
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
    image.colourSpace = info.components == 1 ? "/DeviceGray" : info.components == 3 ? "/DeviceRGB" : "/DeviceCMYK";
    image.invertedCmyk = info.components == 4 && info.adobe;
    image.orientation = info.orientation;
    return image;
}

namespace {

// Maps the image's unit square onto the rectangle (x, y, w, h) of the page, turned and mirrored
// as its EXIF orientation says, so that the photo stands upright.
std::array<double, 6> placement(int orientation, double x, double y, double w, double h) {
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

// zlib data as FlateDecode reads it (qCompress puts the length in front).
QByteArray flate(const QByteArray& samples) {
    return qCompress(samples).sliced(4);
}

QByteArray number(double value) {
    return QByteArray::number(value, 'f', 4);
}

// One page with one image; small enough to write by hand, which keeps a large JPEG to a single
// copy on its way into the document.
class SingleImagePdf {
public:
    explicit SingleImagePdf(qsizetype expectedSize) { m_out.reserve(expectedSize + 4096); }

    void header() { m_out += "%PDF-1.5\n%\xE2\xE3\xCF\xD3\n"; }

    void object(int number, const QByteArray& dictionary, const QByteArray* stream = nullptr) {
        m_offsets.resize(std::max<qsizetype>(m_offsets.size(), number));
        m_offsets[number - 1] = m_out.size();
        m_out += QByteArray::number(number) + " 0 obj\n" + dictionary;
        if (stream) {
            m_out += "\nstream\n";
            m_out += *stream;
            m_out += "\nendstream";
        }
        m_out += "\nendobj\n";
    }

    QByteArray finish() {
        const qsizetype xref = m_out.size();
        m_out += "xref\n0 " + QByteArray::number(m_offsets.size() + 1) + "\n0000000000 65535 f \n";
        for (qsizetype offset : m_offsets) {
            m_out += QByteArray::number(offset).rightJustified(10, '0') + " 00000 n \n";
        }
        m_out += "trailer\n<< /Size " + QByteArray::number(m_offsets.size() + 1) + " /Root 1 0 R >>\nstartxref\n" +
                 QByteArray::number(xref) + "\n%%EOF\n";
        return std::move(m_out);
    }

private:
    QByteArray m_out;
    QList<qsizetype> m_offsets;
};

QByteArray imageDictionary(const PdfImage& image, const char* colourSpace, const QByteArray& data, bool dct) {
    return "<< /Type /XObject /Subtype /Image /Width " + QByteArray::number(image.width) + " /Height " +
           QByteArray::number(image.height) + " /ColorSpace " + colourSpace + " /BitsPerComponent " +
           QByteArray::number(image.bitsPerComponent) + (dct ? " /Filter /DCTDecode" : " /Filter /FlateDecode") +
           " /Length " + QByteArray::number(data.size());
}

} // namespace

QByteArray writeImagePdf(const PdfImage& image) {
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

    const QByteArray samples = image.dct ? image.samples : flate(image.samples);
    const QByteArray alpha = image.alpha.isEmpty() ? QByteArray() : flate(image.alpha);
    const QByteArray content = "q " + number(m[0]) + ' ' + number(m[1]) + ' ' + number(m[2]) + ' ' + number(m[3]) +
                               ' ' + number(m[4]) + ' ' + number(m[5]) + " cm /Im0 Do Q";

    SingleImagePdf pdf(samples.size() + alpha.size());
    pdf.header();
    pdf.object(1, "<< /Type /Catalog /Pages 2 0 R >>");
    pdf.object(2, "<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
    pdf.object(3, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 " + number(pageWidth) + ' ' + number(pageHeight) +
                      "] /Resources << /XObject << /Im0 5 0 R >> >> /Contents 4 0 R >>");
    pdf.object(4, "<< /Length " + QByteArray::number(content.size()) + " >>", &content);
    QByteArray dictionary = imageDictionary(image, image.colourSpace, samples, image.dct);
    if (image.invertedCmyk) {
        dictionary += " /Decode [1 0 1 0 1 0 1 0]";
    }
    if (!alpha.isEmpty()) {
        dictionary += " /SMask 6 0 R";
    }
    pdf.object(5, dictionary + " >>", &samples);
    if (!alpha.isEmpty()) {
        pdf.object(6, imageDictionary(image, "/DeviceGray", alpha, false) + " >>", &alpha);
    }
    return pdf.finish();
}

} // namespace quirevo::pdf
