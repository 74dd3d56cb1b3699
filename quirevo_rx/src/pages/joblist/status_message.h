#pragma once

#include <QString>
#include <chrono>

class QWidget;

namespace quirevo {

class Clock;

inline constexpr std::chrono::seconds kStatusMessageTime{3};

// How the job lists tell of a refused call: message + " (" + status + ")" at the bottom of the
// window for kStatusMessageTime; nothing for an empty message.
void showStatusMessage(QWidget* where, Clock& clock, const QString& message, int status);

} // namespace quirevo
