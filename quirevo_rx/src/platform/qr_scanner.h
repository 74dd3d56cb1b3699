#pragma once

#include <QString>
#include <optional>
#include <variant>

#include <qcoro/qcorotask.h>

#include "plugin_registry.h"

namespace quirevo {

// The text of the first code the camera read.
struct QrScanText {
    QString text;
};

// The platform refused or could not offer the camera; "PERMISSION_NOT_GRANTED" when the user
// cannot be asked again from inside the app.
struct QrScanPlatformError {
    QString code;
    std::optional<QString> details;
    std::optional<QString> message;
};

// The scanner's report on its own input; "Invalid envelope" is how a cancelled scan arrives.
struct QrScanFormatError {
    QString message;
    std::optional<int> offset;
    std::optional<QString> source;
};

struct QrScanOtherError {
    QString description;
};

// There is no camera to scan with (none attached, or the camera module is not installed): the
// printer is then chosen by its number, as with the camera switched off.
struct QrScanNoCamera {
    QString reason;
};

using QrScanResult = std::variant<QrScanText, QrScanPlatformError, QrScanFormatError, QrScanOtherError, QrScanNoCamera>;

// The platform's camera view for reading a printer's QR code.
class QrScanner : public Plugin {
public:
    // Shows the camera view until a code was read, the user gave up or the camera failed.
    virtual QCoro::Task<QrScanResult> scan() = 0;
};

} // namespace quirevo
