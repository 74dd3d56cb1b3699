#pragma once

#include <QString>
#include <optional>

class QImage;
class QVideoFrame;

namespace quirevo {

// Reads QR codes, and only those, from camera frames.
class QrFrameDecoder final {
public:
    // The text of the first QR code in the frame, or none.
    std::optional<QString> decode(const QVideoFrame& frame) const;
    std::optional<QString> decode(const QImage& image) const;
};

} // namespace quirevo
