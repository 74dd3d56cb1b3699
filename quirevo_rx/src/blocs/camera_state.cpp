/*
 * Builds the two camera states and their text; toString() takes its content from toMap(), so a
 * field added to the map shows up in both.
 */
#include "camera_state.h"

namespace quirevo {

using namespace Qt::StringLiterals;

CameraState::Ptr CameraState::enabled() {
    return std::make_shared<CameraState>(false);
}
CameraState::Ptr CameraState::disabled() {
    return std::make_shared<CameraState>(true);
}

TextMap CameraState::toMap() const {
    TextMap map;
    map.flag(u"camera_disabled", cameraDisabled);
    return map;
}

QString CameraState::toString() const {
    return u"CameraState: "_s + toMap().toString();
}

} // namespace quirevo
