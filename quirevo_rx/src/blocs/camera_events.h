/*
 * The two camera choices as event types without data: which one the variant holds is the whole
 * message.
 */
#pragma once

#include <QString>
#include <variant>

namespace quirevo {

struct EnableCamera {
    QString toString() const;
};
struct DisableCamera {
    QString toString() const;
};
using CameraEvent = std::variant<EnableCamera, DisableCamera>;

} // namespace quirevo
