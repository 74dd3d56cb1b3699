#include "camera_qr_scanner_loader.h"

#include <QWidget>
#include <stdexcept>

namespace quirevo {

using namespace Qt::StringLiterals;

namespace {

using CreateFunction = QrScanner* (*)(QWidget*);

// An address inside this library, for finding the module beside it.
void anchor() {}

} // namespace

CameraQrScannerLoader::CameraQrScannerLoader(QWidget& window)
    : m_window(&window)
    , m_module(reinterpret_cast<const void*>(&anchor), QStringLiteral(QUIREVO_CAMERA_MODULE)) {}

CameraQrScannerLoader::~CameraQrScannerLoader() = default;

QCoro::Task<QrScanResult> CameraQrScannerLoader::scan() {
    if (!m_scanner && m_window) {
        try {
            const auto create = reinterpret_cast<CreateFunction>(m_module.resolve("quirevoCreateCameraQrScanner"));
            m_scanner.reset(create(m_window));
        } catch (const std::runtime_error& error) {
            co_return QrScanNoCamera{QString::fromStdString(error.what())};
        }
    }
    if (!m_scanner) {
        co_return QrScanOtherError{u"the window is gone"_s};
    }
    co_return co_await m_scanner->scan();
}

} // namespace quirevo
