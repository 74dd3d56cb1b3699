/*
 * Turns the bytes of an image file into a one-page PDF by one of two routes. A JPEG that
 * readJpegInfo accepts is wrapped without decoding; anything else, including a JPEG it declines,
 * is decoded by Qt and unpacked by pixels into raw samples. Both routes produce a PdfImage, which
 * writeImagePdf places on the page.
 */
#include "image_document.h"

#include <QBuffer>
#include <QImage>
#include <QImageReader>
#include <stdexcept>

#include "image_pdf.h"
#include "jpeg_info.h"

namespace quirevo {

using namespace Qt::StringLiterals;
using namespace pdf;

namespace {

// PDF expects 16-bit samples with the high byte first, while Qt holds them in the machine's own
// order, so they can't be copied as raw memory. 0x1234 is written as 0x12, 0x34.
void appendBigEndian16(QByteArray& out, quint16 value) {
    out.push_back(static_cast<char>(value >> 8));
    out.push_back(static_cast<char>(value & 0xFF));
}

QImage decode(const QByteArray& bytes) {
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    // Turns the pixels upright during decoding. The PdfImage made from them therefore keeps
    // orientation 1, and the page placement doesn't turn them a second time.
    reader.setAutoTransform(true);
    const QImage decoded = reader.read();
    if (decoded.isNull()) {
        throw std::runtime_error("the image could not be decoded: " + reader.errorString().toStdString());
    }
    return decoded;
}

// Formats listed here keep 16 bits per channel; any other format is reduced to 8 bits by the
// conversions in pixels.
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
    // Depends on the pixel format, not on the pixels: a fully opaque picture in a format with
    // alpha still gets a soft mask.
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
        // This format isn't premultiplied. The soft mask applies the alpha when the page is drawn,
        // so premultiplied colours would be darkened twice.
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
    // Grey pictures need one byte per pixel instead of three, even when they were stored as RGB.
    // Those with alpha take the RGB path below.
    if (!alpha && decoded.isGrayscale()) {
        const QImage grey = decoded.convertToFormat(QImage::Format_Grayscale8);
        image.colourSpace = "/DeviceGray";
        image.samples.reserve(static_cast<qsizetype>(width * static_cast<size_t>(image.height)));
        for (int y = 0; y < image.height; ++y) {
            image.samples.append(reinterpret_cast<const char*>(grey.constScanLine(y)), static_cast<qsizetype>(width));
        }
        return image;
    }
    // Both formats fix the byte order in memory as red, green, blue, so lines can be copied
    // bytewise on any machine.
    const QImage rgb = decoded.convertToFormat(alpha ? QImage::Format_RGBA8888 : QImage::Format_RGB888);
    image.samples.reserve(static_cast<qsizetype>(width * 3 * static_cast<size_t>(image.height)));
    for (int y = 0; y < image.height; ++y) {
        const auto* line = reinterpret_cast<const char*>(rgb.constScanLine(y));
        if (!alpha) {
            // Only the pixel bytes are taken, because Qt pads lines to a multiple of four: at 3
            // pixels wide, a line has 9 useful bytes out of 12.
            image.samples.append(line, static_cast<qsizetype>(width * 3));
            continue;
        }
        // Splits each four-byte pixel between the two buffers: for x = 2, bytes 8 to 10 go to the
        // samples and byte 11 to the alpha.
        for (size_t x = 0; x < width; ++x) {
            image.samples.append(line + x * 4, 3);
            image.alpha.append(line[x * 4 + 3]);
        }
    }
    return image;
}

} // namespace

QByteArray buildImageDocument(const QByteArray& bytes, const Logger& log) {
    log.finest(u"decoding image"_s);
    const std::optional<JpegInfo> jpeg = readJpegInfo(bytes);
    // Stays a null image on the JPEG route, where it is never read.
    const QImage decoded = jpeg ? QImage() : decode(bytes);
    log.finest(u"creating  pdf image"_s);
    const PdfImage image = jpeg ? jpegImage(bytes, *jpeg) : pixels(decoded);
    log.finest(u"creating pdf with image"_s);
    QByteArray pdf = writeImagePdf(image);
    log.finest(u"image pdf done"_s);
    return pdf;
}

} // namespace quirevo
