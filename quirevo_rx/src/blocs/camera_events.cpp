/*
 * Gives each camera event the fixed bracketed text that names it.
 */
#include "camera_events.h"

namespace quirevo {

using namespace Qt::StringLiterals;

QString EnableCamera::toString() const {
    return u"[EnableCamera]"_s;
}
QString DisableCamera::toString() const {
    return u"[DisableCamera]"_s;
}

} // namespace quirevo
