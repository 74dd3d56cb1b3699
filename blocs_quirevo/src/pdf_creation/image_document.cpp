#include "image_document.h"

#include <QBuffer>
#include <QImage>
#include <QImageReader>
#include <array>
#include <stdexcept>

#include "jpeg_info.h"
#include "page_setup.h"

namespace quirevo {

using namespace Qt::StringLiterals;
using namespace pdf;

namespace {

// Image data ready for a PDF image stream.
struct PdfImage {
    QByteArray samples;
    bool dct = false;
    int width = 0;
    int height = 0;
    int bitsPerComponent = 8;
    const char* colourSpace = "/DeviceRGB";
    bool invertedCmyk = false;
    QByteArray alpha; // soft mask samples, same depth; empty when opaque
    int orientation = 1;
};

void appendBigEndian16(QByteArray& out, quint16 value) {
    out.push_back(static_cast<char>(value >> 8));
    out.push_back(static_cast<char>(value & 0xFF));
}

PdfImage passThrough(const QByteArray& bytes, const JpegInfo& info) {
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

QImage decode(const QByteArray& bytes) {
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    reader.setAutoTransform(true);
    const QImage decoded = reader.read();
    if (decoded.isNull()) {
        throw std::runtime_error("the image could not be decoded: " + reader.errorString().toStdString());
    }
    return decoded;
}

bool hasSixteenBitChannels(QImage::Format format) {
    return format == QImage::Format_RGBX64 || format == QImage::Format_RGBA64 ||
           format == QImage::Format_RGBA64_Premultiplied || format == QImage::Format_Grayscale16;
}

// The decoded pixels without loss: grey or RGB, 8 or 16 bits, alpha as a soft mask.
PdfImage pixels(const QImage& decoded) {
    PdfImage image;
    image.width = decoded.width();
    image.height = decoded.height();
    const auto width = static_cast<size_t>(image.width);
    const bool alpha = decoded.hasAlphaChannel();
    if (hasSixteenBitChannels(decoded.format())) {
        image.bitsPerComponent = 16;
        if (decoded.format() == QImage::Format_Grayscale16) {
            image.colourSpace = "/DeviceGray";
            image.samples.reserve(static_cast<qsizetype>(width * 2 * static_cast<size_t>(image.height)));
            for (int y = 0; y < image.height; ++y) {
                const auto* line = reinterpret_cast<const quint16*>(decoded.constScanLine(y));
                for (size_t x = 0; x < width; ++x) {
                    appendBigEndian16(image.samples, line[x]);
                }
            }
            return image;
        }
        const QImage rgba = decoded.convertToFormat(QImage::Format_RGBA64);
        image.samples.reserve(static_cast<qsizetype>(width * 6 * static_cast<size_t>(image.height)));
        for (int y = 0; y < image.height; ++y) {
            const auto* line = reinterpret_cast<const QRgba64*>(rgba.constScanLine(y));
            for (size_t x = 0; x < width; ++x) {
                appendBigEndian16(image.samples, line[x].red());
                appendBigEndian16(image.samples, line[x].green());
                appendBigEndian16(image.samples, line[x].blue());
                if (alpha) {
                    appendBigEndian16(image.alpha, line[x].alpha());
                }
            }
        }
        return image;
    }
    if (!alpha && decoded.isGrayscale()) {
        const QImage grey = decoded.convertToFormat(QImage::Format_Grayscale8);
        image.colourSpace = "/DeviceGray";
        image.samples.reserve(static_cast<qsizetype>(width * static_cast<size_t>(image.height)));
        for (int y = 0; y < image.height; ++y) {
            image.samples.append(reinterpret_cast<const char*>(grey.constScanLine(y)), static_cast<qsizetype>(width));
        }
        return image;
    }
    const QImage rgb = decoded.convertToFormat(alpha ? QImage::Format_RGBA8888 : QImage::Format_RGB888);
    image.samples.reserve(static_cast<qsizetype>(width * 3 * static_cast<size_t>(image.height)));
    for (int y = 0; y < image.height; ++y) {
        const auto* line = reinterpret_cast<const char*>(rgb.constScanLine(y));
        if (!alpha) {
            image.samples.append(line, static_cast<qsizetype>(width * 3));
            continue;
        }
        for (size_t x = 0; x < width; ++x) {
            image.samples.append(line + x * 4, 3);
            image.alpha.append(line[x * 4 + 3]);
        }
    }
    return image;
}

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

QByteArray writePdf(const PdfImage& image) {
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

} // namespace

QByteArray buildImageDocument(const QByteArray& bytes, const Logger& log) {
    log.finest(u"decoding image"_s);
    const std::optional<JpegInfo> jpeg = readJpegInfo(bytes);
    const QImage decoded = jpeg ? QImage() : decode(bytes);
    log.finest(u"creating  pdf image"_s);
    const PdfImage image = jpeg ? passThrough(bytes, *jpeg) : pixels(decoded);
    log.finest(u"creating pdf with image"_s);
    QByteArray pdf = writePdf(image);
    log.finest(u"image pdf done"_s);
    return pdf;
}

} // namespace quirevo
