#pragma once

#include <memory>

#include "common/text_form.h"

namespace quirevo {

// Whether the printer's QR code is scanned (false) or its device number typed (true). A new
// object for every publication.
class CameraState final {
public:
    using Ptr = std::shared_ptr<const CameraState>;

    explicit CameraState(bool disabled)
        : cameraDisabled(disabled) {}

    static Ptr enabled();
    static Ptr disabled();

    const bool cameraDisabled;

    // {camera_disabled}
    TextMap toMap() const;
    // "CameraState: {camera_disabled: true}"
    QString toString() const;
};

} // namespace quirevo
