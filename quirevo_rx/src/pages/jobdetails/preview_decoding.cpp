/*
 * Turns the encoded page images of a job into what the preview paints: colour and grey copies of
 * each page plus a blurred backdrop made from the first. decodePreviewsInBackground runs
 * decodePreviews on the global thread pool and hands the result over through a future. The blur
 * runs three box passes along the rows, transposes the image, runs three more and transposes back,
 * so one row routine serves both directions.
 */
#include "preview_decoding.h"

#include <QBuffer>
#include <QImageReader>
#include <QPromise>
#include <QThreadPool>
#include <cmath>

namespace quirevo {

namespace {

constexpr qreal kBackdropScale = 1.4;
constexpr qreal kBackdropSigma = 10;

// One pass of a box blur of radius `r` along rows (or, transposed, columns) of a 32-bit image.
void boxBlurRows(QImage& image, int r) {
    const int w = image.width();
    const int h = image.height();
    if (r < 1 || w == 0) {
        return;
    }
    std::vector<QRgb> line(static_cast<std::size_t>(w));
    const int span = 2 * r + 1;
    for (int y = 0; y < h; ++y) {
        auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
        // The row is overwritten in place, so the sums must read from this untouched copy.
        std::copy(row, row + w, line.begin());
        int sums[4] = {0, 0, 0, 0};
        auto add = [&](QRgb c, int sign) {
            sums[0] += sign * qRed(c);
            sums[1] += sign * qGreen(c);
            sums[2] += sign * qBlue(c);
            sums[3] += sign * qAlpha(c);
        };
        // Positions beyond either end repeat the edge pixel, so the window always holds `span`
        // values and the edges do not darken.
        auto at = [&](int x) { return line[static_cast<std::size_t>(std::clamp(x, 0, w - 1))]; };
        for (int x = -r; x <= r; ++x) {
            add(at(x), 1);
        }
        for (int x = 0; x < w; ++x) {
            row[x] = qRgba(sums[0] / span, sums[1] / span, sums[2] / span, sums[3] / span);
            // Slides the window by one pixel, which keeps the cost independent of `r`. With r = 1
            // at x = 5 the sums cover 4 to 6; adding 7 and taking off 4 gives 5 to 7.
            add(at(x + r + 1), 1);
            add(at(x - r), -1);
        }
    }
}

QImage transposed(const QImage& image) {
    return image.transformed(QTransform(0, 1, 1, 0, 0, 0));
}

} // namespace

std::optional<QSize> imageSize(const QByteArray& data) {
    QBuffer buffer;
    buffer.setData(data);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    const QSize size = reader.size();
    if (!size.isValid()) {
        return std::nullopt;
    }
    return size;
}

QImage gaussianBlur(const QImage& image, qreal sigma) {
    // Three box blurs of this width come close to the Gaussian.
    const qreal width = std::sqrt(12 * sigma * sigma / 3 + 1);
    // For sigma 2.5 the width is sqrt(26), about 5.1, which gives radius 2 and a window of 5
    // pixels.
    const int radius = std::max(1, static_cast<int>(std::lround((width - 1) / 2)));
    // boxBlurRows reads each row as QRgb values, so the image must have 32 bits per pixel.
    QImage result = image.convertToFormat(QImage::Format_ARGB32);
    for (int pass = 0; pass < 3; ++pass) {
        boxBlurRows(result, radius);
    }
    result = transposed(result);
    for (int pass = 0; pass < 3; ++pass) {
        boxBlurRows(result, radius);
    }
    return transposed(result);
}

DecodedPreviews decodePreviews(const QList<QByteArray>& previews) {
    DecodedPreviews result;
    for (const QByteArray& data : previews) {
        QImage image = QImage::fromData(data);
        // Both lists get an entry even for unreadable data, so an index means the same page in
        // either.
        result.grey.append(image.isNull() ? QImage() : image.convertToFormat(QImage::Format_Grayscale8));
        result.colour.append(std::move(image));
    }
    if (previews.isEmpty()) {
        return result;
    }
    result.firstHeader = previews.first().left(8);
    result.firstSize = imageSize(previews.first());
    const QImage& first = result.colour.first();
    if (!first.isNull()) {
        // Blurred at a quarter of the size: the same look for a sixteenth of the work.
        const QSize enlarged = (QSizeF(first.size()) * kBackdropScale).toSize();
        // A first page of 400 x 600 becomes 560 x 840 enlarged and is blurred at 140 x 210; sigma
        // is divided by 4 to match.
        const QImage small = first.scaled(enlarged / 4, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        result.backdrop =
            gaussianBlur(small, kBackdropSigma / 4).scaled(enlarged, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    }
    return result;
}

QFuture<DecodedPreviews> decodePreviewsInBackground(QList<QByteArray> previews) {
    auto promise = std::make_shared<QPromise<DecodedPreviews>>();
    QFuture<DecodedPreviews> future = promise->future();
    promise->start();
    // QPromise can't be copied, so the task shares it by pointer, which also keeps it alive until
    // finish().
    QThreadPool::globalInstance()->start([promise, previews = std::move(previews)] {
        promise->addResult(decodePreviews(previews));
        promise->finish();
    });
    return future;
}

} // namespace quirevo
