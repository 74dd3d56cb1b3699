#pragma once

#include <QPointer>
#include <memory>

#include "common/library_module.h"
#include "platform/qr_scanner.h"

class QWidget;

namespace quirevo {

// The camera scanner, loaded with the first scan: the camera and QR code libraries (Qt Multimedia
// with its audio stack, ZXing) take 2 MB and part of the start-up time, and most runs never scan.
// A module that cannot be loaded (the camera package is not installed) is reported as no camera.
class CameraQrScannerLoader final : public QrScanner {
public:
    explicit CameraQrScannerLoader(QWidget& window);
    ~CameraQrScannerLoader() override;

    QCoro::Task<QrScanResult> scan() override;

private:
    QPointer<QWidget> m_window;
    LibraryModule m_module;
    std::unique_ptr<QrScanner> m_scanner;
};

} // namespace quirevo
