#pragma once

#include <QCameraDevice>
#include <QList>
#include <QPointer>
#include <functional>

#include "platform/qr_scanner.h"

class QWidget;

namespace quirevo {

// Scans with the computer's camera in a dialog over the window. A camera that cannot be opened
// (on Linux mostly missing rights to the device) is reported as a refused permission.
class CameraQrScanner final : public QrScanner {
public:
    using CameraList = std::function<QList<QCameraDevice>()>;

    explicit CameraQrScanner(QWidget& window, CameraList cameras = {});

    QCoro::Task<QrScanResult> scan() override;

private:
    QPointer<QWidget> m_window;
    CameraList m_cameras;
};

} // namespace quirevo
