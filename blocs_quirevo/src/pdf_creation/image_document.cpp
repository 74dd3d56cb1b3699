#include "image_document.h"

#include <QBuffer>
#include <QImage>
#include <QImageReader>
#include <algorithm>
#include <cstring>
#include <stdexcept>

#include "exif_orientation.h"
#include "image_pdf.h"
#include "jpeg_info.h"
#include "png_predictor.h"

namespace quirevo {

using namespace Qt::StringLiterals;
using namespace pdf;

namespace {

// The most a decoded page may take. The service takes documents of up to 64 MiB; a page
// larger than ten times that would have to compress more than tenfold to be uploaded, which
// photos and colour scans never do. An A3 page scanned at 600 dpi, even in 16-bit colour
// (557 MB), still fits.
constexpr int kDecodedPageLimitMiB = 640;

[[noreturn]] void refuse(const QString& reason) {
    throw std::runtime_error("the image could not be decoded: " + reason.toStdString());
}

// Every row of `image` in `format`, converted a band at a time: a scan's pixels are not
// copied whole once more on their way into the samples.
template <typename Row>
void forEachRow(const QImage& image, QImage::Format format, Row&& row) {
    if (image.format() == format) {
        for (int y = 0; y < image.height(); ++y) {
            row(image.constScanLine(y));
        }
        return;
    }
    constexpr int kBand = 256;
    for (int top = 0; top < image.height(); top += kBand) {
        const int rows = std::min(kBand, image.height() - top);
        const QImage band = image.copy(0, top, image.width(), rows).convertToFormat(format);
        for (int y = 0; y < rows; ++y) {
            row(band.constScanLine(y));
        }
    }
}

// Formats listed here keep 16 bits per channel; any other format is reduced to 8 bits by the
// conversions in pixels.
bool hasSixteenBitChannels(QImage::Format format) {
    return format == QImage::Format_RGBX64 || format == QImage::Format_RGBA64 ||
           format == QImage::Format_RGBA64_Premultiplied || format == QImage::Format_Grayscale16;
}

// One bit a pixel, black and white: a scanner's text pages and faxes.
bool isBlackAndWhite(const QImage& image) {
    if (image.format() != QImage::Format_Mono && image.format() != QImage::Format_MonoLSB) {
        return false;
    }
    const QList<QRgb> table = image.colorTable();
    const auto pure = [](QRgb c) { return qAlpha(c) == 255 && ((c & 0xFFFFFF) == 0 || (c & 0xFFFFFF) == 0xFFFFFF); };
    return table.size() == 2 && table[0] != table[1] && pure(table[0]) && pure(table[1]);
}

// PNG predictors for pixel rows of `channels` samples of `bytes` each, and for the alpha rows
// beside them.
std::pair<PngPredictor, PngPredictor> predictors(PdfImage& image, bool alpha, int channels, int bytes) {
    const auto width = static_cast<qsizetype>(image.width);
    const auto height = static_cast<qsizetype>(image.height);
    image.samples.reserve((1 + width * channels * bytes) * height);
    if (alpha) {
        image.alpha.reserve((1 + width * bytes) * height);
    }
    return std::pair(PngPredictor(image.samples, width * channels * bytes, channels * bytes),
                     PngPredictor(image.alpha, width * bytes, bytes));
}

void blackAndWhitePixels(const QImage& decoded, PdfImage& image) {
    const auto width = static_cast<qsizetype>(image.width);
    const auto height = static_cast<qsizetype>(image.height);
    image.bitsPerComponent = 1;
    image.colourSpace = "/DeviceGray";
    const qsizetype bytes = (width + 7) / 8;
    // In PDF a 0 bit is black; the image's own table says what its bits are.
    const bool whiteIsZero = (decoded.colorTable()[0] & 0xFFFFFF) != 0;
    image.samples.reserve((1 + bytes) * height);
    PngPredictor rows(image.samples, bytes, 1);
    QByteArray inverted(bytes, Qt::Uninitialized);
    forEachRow(decoded, QImage::Format_Mono, [&](const uchar* line) {
        if (!whiteIsZero) {
            rows.addRow(line);
            return;
        }
        for (qsizetype i = 0; i < bytes; ++i) {
            inverted[i] = static_cast<char>(~line[i]);
        }
        rows.addRow(reinterpret_cast<const uchar*>(inverted.constData()));
    });
}

void sixteenBitPixels(const QImage& decoded, PdfImage& image) {
    const auto width = static_cast<qsizetype>(image.width);
    const bool alpha = decoded.hasAlphaChannel();
    image.bitsPerComponent = 16;
    const bool grey = decoded.format() == QImage::Format_Grayscale16;
    if (grey) {
        image.colourSpace = "/DeviceGray";
    }
    auto [colour, mask] = predictors(image, alpha, grey ? 1 : 3, 2);
    QByteArray row(width * (grey ? 2 : 6), Qt::Uninitialized);
    QByteArray alphaRow(alpha ? width * 2 : 0, Qt::Uninitialized);
    const auto put = [](char* at, quint16 value) {
        at[0] = static_cast<char>(value >> 8);
        at[1] = static_cast<char>(value & 0xFF);
    };
    if (grey) {
        forEachRow(decoded, QImage::Format_Grayscale16, [&](const uchar* line) {
            for (qsizetype x = 0; x < width; ++x) {
                put(row.data() + 2 * x, reinterpret_cast<const quint16*>(line)[x]);
            }
            colour.addRow(reinterpret_cast<const uchar*>(row.constData()));
        });
        return;
    }
    forEachRow(decoded, QImage::Format_RGBA64, [&](const uchar* line) {
        const auto* pixel = reinterpret_cast<const QRgba64*>(line);
        for (qsizetype x = 0; x < width; ++x) {
            put(row.data() + 6 * x, pixel[x].red());
            put(row.data() + 6 * x + 2, pixel[x].green());
            put(row.data() + 6 * x + 4, pixel[x].blue());
            if (alpha) {
                put(alphaRow.data() + 2 * x, pixel[x].alpha());
            }
        }
        colour.addRow(reinterpret_cast<const uchar*>(row.constData()));
        if (alpha) {
            mask.addRow(reinterpret_cast<const uchar*>(alphaRow.constData()));
        }
    });
}

void eightBitPixels(const QImage& decoded, PdfImage& image) {
    const auto width = static_cast<qsizetype>(image.width);
    const bool alpha = decoded.hasAlphaChannel();
    if (!alpha && decoded.isGrayscale()) {
        image.colourSpace = "/DeviceGray";
        auto [grey, unused] = predictors(image, alpha, 1, 1);
        forEachRow(decoded, QImage::Format_Grayscale8, [&](const uchar* line) { grey.addRow(line); });
        return;
    }
    auto [colour, mask] = predictors(image, alpha, 3, 1);
    if (!alpha) {
        forEachRow(decoded, QImage::Format_RGB888, [&](const uchar* line) { colour.addRow(line); });
        return;
    }
    QByteArray row(width * 3, Qt::Uninitialized);
    QByteArray alphaRow(width, Qt::Uninitialized);
    forEachRow(decoded, QImage::Format_RGBA8888, [&](const uchar* line) {
        for (qsizetype x = 0; x < width; ++x) {
            std::memcpy(row.data() + 3 * x, line + 4 * x, 3);
            alphaRow[x] = static_cast<char>(line[4 * x + 3]);
        }
        colour.addRow(reinterpret_cast<const uchar*>(row.constData()));
        mask.addRow(reinterpret_cast<const uchar*>(alphaRow.constData()));
    });
}

// The decoded pixels without loss: grey or RGB, 1 (black and white), 8 or 16 bits, alpha as a
// soft mask; rows run through PNG's predictor.
PdfImage pixels(const QImage& decoded) {
    PdfImage image;
    image.width = decoded.width();
    image.height = decoded.height();
    image.predicted = true;
    if (isBlackAndWhite(decoded)) {
        blackAndWhitePixels(decoded, image);
    } else if (hasSixteenBitChannels(decoded.format())) {
        sixteenBitPixels(decoded, image);
    } else {
        eightBitPixels(decoded, image);
    }
    return image;
}

// The EXIF orientation of the image the reader has just read. Qt reports it for JPEG and TIFF
// but does not look into a PNG's eXIf chunk.
int orientation(const QImageReader& reader, const QByteArray& bytes) {
    switch (reader.transformation()) {
    case QImageIOHandler::TransformationMirror:
        return 2;
    case QImageIOHandler::TransformationRotate180:
        return 3;
    case QImageIOHandler::TransformationFlip:
        return 4;
    case QImageIOHandler::TransformationFlipAndRotate90:
        return 5;
    case QImageIOHandler::TransformationRotate90:
        return 6;
    case QImageIOHandler::TransformationMirrorAndRotate90:
        return 7;
    case QImageIOHandler::TransformationRotate270:
        return 8;
    case QImageIOHandler::TransformationNone:
        break;
    }
    return pngExifOrientation(bytes);
}

} // namespace

QByteArray buildImageDocument(const QByteArray& bytes, const Logger& log) {
    log.finest(u"decoding image"_s);
    if (const std::optional<JpegInfo> jpeg = readJpegInfo(bytes)) {
        log.finest(u"creating  pdf image"_s);
        const PdfImage image = jpegImage(bytes, *jpeg);
        log.finest(u"creating pdf with image"_s);
        QByteArray pdf = writeImagePdf(image);
        log.finest(u"image pdf done"_s);
        return pdf;
    }
    if (isBrokenJpeg(bytes)) {
        refuse(u"the JPEG data ends before the end of the image"_s);
    }
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    reader.setAllocationLimit(kDecodedPageLimitMiB);
    // Turned by the page's placement instead: no second copy of the pixels.
    reader.setAutoTransform(false);
    // A TIFF's images are a document's pages (a scanner's output); those of an animated image
    // are frames of one picture, of which the first is printed. The TIFF reader counts its
    // pages only before the first is read.
    const int pages = reader.format() == "tiff" ? std::max(reader.imageCount(), 1) : 1;
    ImagePdf pdf(bytes.size());
    for (int page = 0; page < pages; ++page) {
        if (page > 0 && !reader.jumpToNextImage()) {
            refuse(u"page %1 of %2 cannot be found"_s.arg(page + 1).arg(pages));
        }
        QImage decoded = reader.read();
        if (decoded.isNull()) {
            refuse(reader.errorString());
        }
        log.finest(u"creating  pdf image"_s);
        PdfImage image = pixels(decoded);
        decoded = QImage();
        image.orientation = orientation(reader, bytes);
        compressImage(image);
        log.finest(u"creating pdf with image"_s);
        pdf.addPage(image);
    }
    log.finest(u"image pdf done"_s);
    return pdf.finish();
}

} // namespace quirevo
