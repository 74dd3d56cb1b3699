#pragma once

#include <QByteArray>
#include <QFuture>
#include <QImage>
#include <QList>
#include <optional>

namespace quirevo {

// The page images of one job, ready to draw.
struct DecodedPreviews {
    QList<QImage> colour; // a null image for data that is no image
    QList<QImage> grey;   // the same pages for black-and-white jobs
    QImage backdrop;      // the first page enlarged by 1.4 and blurred
    // The first page's size from its header, whatever the format; none when it is no image.
    std::optional<QSize> firstSize;
    QByteArray firstHeader; // its first 8 bytes, for the diagnostic line
};

// The size of an image from its header, without decoding it; none for data that is no image.
std::optional<QSize> imageSize(const QByteArray& data);

// Decodes, greys and blurs on the calling thread.
DecodedPreviews decodePreviews(const QList<QByteArray>& previews);

// The same on a worker thread: the user interface never waits for it.
QFuture<DecodedPreviews> decodePreviewsInBackground(QList<QByteArray> previews);

// A Gaussian blur of `image` with standard deviation `sigma` pixels, approximated by three box blurs.
QImage gaussianBlur(const QImage& image, qreal sigma);

} // namespace quirevo
