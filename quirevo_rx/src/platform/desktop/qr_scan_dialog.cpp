/*
 * Carries camera frames from offerFrame() to one scan outcome. offerFrame() keeps the latest frame
 * and queues a single decodeNewest(); a code found there goes to finish(), which stores it and
 * accepts the dialog. A camera failure reaches finish() through fail(). Accepting and rejecting
 * both end in done(), and from then on m_finished makes frames and further outcomes be ignored.
 */
#include "qr_scan_dialog.h"

#include <QDialogButtonBox>
#include <QPushButton>
#include <QVBoxLayout>
#include <QVideoWidget>

namespace quirevo {

using namespace Qt::StringLiterals;

QrScanDialog::QrScanDialog(QWidget* parent)
    : QDialog(parent)
    , m_outcome(QrScanFormatError{u"Invalid envelope"_s, std::nullopt, std::nullopt}) {
    setObjectName(u"qrScanDialog"_s);
    setWindowTitle(tr("QR-Code scannen"));
    setWindowModality(Qt::WindowModal);

    m_video = new QVideoWidget(this);
    m_video->setObjectName(u"qrScanVideo"_s);
    m_video->setMinimumSize(480, 360);
    // Dark until the camera's first frame, as a viewfinder is.
    QPalette dark = m_video->palette();
    dark.setColor(QPalette::Window, Qt::black);
    m_video->setPalette(dark);
    m_video->setAutoFillBackground(true);

    auto* buttons = new QDialogButtonBox(this);
    QPushButton* cancel = buttons->addButton(tr("Abbrechen"), QDialogButtonBox::RejectRole);
    cancel->setObjectName(u"qrScanCancel"_s);
    cancel->setAccessibleName(tr("Abbrechen"));
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_video, 1);
    layout->addWidget(buttons);

    // The camera view fills the window it scans for.
    if (parent) {
        resize(parent->window()->size());
    }
}

QrScanDialog::~QrScanDialog() = default;

void QrScanDialog::offerFrame(const QVideoFrame& frame) {
    if (m_finished) {
        return;
    }
    m_newest = frame;
    if (m_decodeScheduled) {
        return;
    }
    // Reading takes longer than a frame lasts: only the newest frame is read once the loop is free.
    m_decodeScheduled = true;
    // Queued, so frames that arrive before the loop gets here only replace m_newest: three offered
    // in a row lead to one read, of the third.
    QMetaObject::invokeMethod(this, &QrScanDialog::decodeNewest, Qt::QueuedConnection);
}

void QrScanDialog::fail(const QrScanPlatformError& error) {
    finish(error);
}

void QrScanDialog::decodeNewest() {
    // Cleared before the read, so that a frame offered from now on can schedule the next one.
    m_decodeScheduled = false;
    const QVideoFrame frame = std::exchange(m_newest, QVideoFrame());
    // The dialog may have closed while this call was waiting in the queue.
    if (m_finished) {
        return;
    }
    if (std::optional<QString> text = m_decoder.decode(frame)) {
        finish(QrScanText{*text});
    }
}

void QrScanDialog::finish(QrScanResult outcome) {
    if (m_finished) {
        // The first outcome stands: a fail() after a code was read does not replace the text.
        return;
    }
    m_outcome = std::move(outcome);
    accept();
}

void QrScanDialog::done(int result) {
    // Set before QDialog::done() emits its signals, so their slots already see a finished scan.
    m_finished = true;
    m_newest = QVideoFrame();
    QDialog::done(result);
}

} // namespace quirevo
