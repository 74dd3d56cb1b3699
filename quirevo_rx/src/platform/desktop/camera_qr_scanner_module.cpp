// The entry point of the camera module that CameraQrScannerLoader loads with the first scan.

#include "platform/desktop/camera_qr_scanner.h"

extern "C" Q_DECL_EXPORT quirevo::QrScanner* quirevoCreateCameraQrScanner(QWidget* window) {
    return new quirevo::CameraQrScanner(*window);
}
