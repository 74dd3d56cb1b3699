/*
 * Finds the text of a QR code in a camera frame or an image. The frame overload converts to an
 * image and calls the image overload, which returns the first valid result.
 */
#include "qr_frame_decoder.h"

#include <QImage>
#include <QVideoFrame>

#define ZX_USE_UTF8
#include <ZXing/ReadBarcode.h>

namespace quirevo {

std::optional<QString> QrFrameDecoder::decode(const QVideoFrame& frame) const {
    if (!frame.isValid()) {
        return std::nullopt;
    }
    return decode(frame.toImage());
}

std::optional<QString> QrFrameDecoder::decode(const QImage& image) const {
    if (image.isNull()) {
        return std::nullopt;
    }
    // The reader works on brightness alone; one grey byte per pixel is its cheapest input.
    const QImage grey = image.convertToFormat(QImage::Format_Grayscale8);
    // The view only points into the pixels of grey, which must therefore outlive the read. The row
    // length is passed because QImage pads rows to four bytes: 642 pixels take 644.
    const ZXing::ImageView view(grey.constBits(), grey.width(), grey.height(), ZXing::ImageFormat::Lum,
                                static_cast<int>(grey.bytesPerLine()));
    ZXing::DecodeHints hints;
    hints.setFormats(ZXing::BarcodeFormat::QRCode);
    hints.setTryHarder(true);
    for (const ZXing::Result& result : ZXing::ReadBarcodes(view, hints)) {
        if (result.isValid()) {
            return QString::fromStdString(result.text());
        }
    }
    return std::nullopt;
}

} // namespace quirevo
