#pragma once

#include <QString>
#include <optional>

#include <qcoro/qcorotask.h>

class QWidget;

namespace quirevo {

struct AppScope;

// Scans the printer's QR code with the platform's scanner. The five-digit device number, or
// none after a message at the bottom of `screen`'s window; none without a message when there is
// no camera.
QCoro::Task<std::optional<int>> getDeviceId(QWidget* screen, const AppScope& app);

// Asks for the device number in a small dialog over `screen`. The text as typed when Enter
// completes it; none when it is dismissed or was never edited.
QCoro::Task<std::optional<QString>> selectPrinterDialog(QWidget* screen);

// The device id for printing, chosen the way the camera setting says: a scanned number in
// decimal, or the typed text (also when there is no camera to scan with). None when nothing
// (or an empty text) was chosen.
QCoro::Task<std::optional<QString>> choosePrintDeviceId(QWidget* screen, const AppScope& app);

// The device number for the scan and copy lists: a scanned number, or the typed text when it
// is a whole number (also when there is no camera to scan with).
QCoro::Task<std::optional<int>> chooseDeviceNumber(QWidget* screen, const AppScope& app);

} // namespace quirevo
