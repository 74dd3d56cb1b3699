#include "camera_qr_scanner.h"

#include <QCamera>
#include <QMediaCaptureSession>
#include <QMediaDevices>
#include <QVideoSink>
#include <QVideoWidget>

#include <qcoro/qcorosignal.h>

#include "platform/desktop/qr_scan_dialog.h"
#include "widgets/dialog_result.h"

namespace quirevo {

using namespace Qt::StringLiterals;

namespace {

const QString kPermissionNotGranted = u"PERMISSION_NOT_GRANTED"_s;

// Needs a non-empty list, which scan() checks beforehand. If no camera is marked as default, the
// first one is taken.
QCameraDevice preferredCamera(const QList<QCameraDevice>& cameras) {
    for (const QCameraDevice& camera : cameras) {
        if (camera.isDefault()) {
            return camera;
        }
    }
    return cameras.first();
}

} // namespace

CameraQrScanner::CameraQrScanner(QWidget& window, CameraList cameras)
    : m_window(&window)
    , m_cameras(cameras ? std::move(cameras) : CameraList(&QMediaDevices::videoInputs)) {}

QCoro::Task<QrScanResult> CameraQrScanner::scan() {
    const QList<QCameraDevice> cameras = m_cameras();
    if (cameras.isEmpty()) {
        co_return QrScanNoCamera{u"no camera found"_s};
    }
    QPointer<QrScanDialog> dialog = new QrScanDialog(m_window);
    auto* camera = new QCamera(preferredCamera(cameras), dialog);
    auto* session = new QMediaCaptureSession(dialog);
    session->setCamera(camera);
    session->setVideoOutput(dialog->videoWidget());
    QObject::connect(dialog->videoWidget()->videoSink(), &QVideoSink::videoFrameChanged, dialog,
                     [d = dialog.data()](const QVideoFrame& frame) { d->offerFrame(frame); });
    QObject::connect(camera, &QCamera::errorOccurred, dialog, [d = dialog.data()](QCamera::Error, const QString& text) {
        d->fail(QrScanPlatformError{kPermissionNotGranted, text, u"The camera could not be opened"_s});
    });
    dialog->open();
    camera->start();

    // A camera that fails at once has closed the dialog already.
    if (!dialog->isFinished()) {
        co_await DialogResult(dialog.data()); // also ends when the window takes the dialog with it
    }
    if (!dialog) {
        co_return QrScanFormatError{u"Invalid envelope"_s, std::nullopt, std::nullopt};
    }
    QrScanResult outcome = dialog->outcome();
    camera->stop();
    dialog->deleteLater();
    co_return outcome;
}

} // namespace quirevo
