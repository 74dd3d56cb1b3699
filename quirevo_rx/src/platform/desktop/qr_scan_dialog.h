#pragma once

#include <QDialog>
#include <QVideoFrame>

#include "platform/desktop/qr_frame_decoder.h"
#include "platform/qr_scanner.h"

class QVideoWidget;

namespace quirevo {

// The camera view of a scan: shows the frames, reads each newest one and closes on the first code.
// Closing it any other way (Escape, the window's close button, "Abbrechen") cancels the scan.
class QrScanDialog final : public QDialog {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(QrScanDialog)

public:
    explicit QrScanDialog(QWidget* parent);
    ~QrScanDialog() override;

    QVideoWidget* videoWidget() const { return m_video; }
    // What the scan ended with; a cancellation until something else happened.
    const QrScanResult& outcome() const { return m_outcome; }
    bool isFinished() const { return m_finished; }

    // Reads the frame soon; a newer frame arriving first takes its place.
    void offerFrame(const QVideoFrame& frame);
    // Ends the scan with a camera failure.
    void fail(const QrScanPlatformError& error);

    // Whichever way it closes, the outcome is fixed from then on.
    void done(int result) override;

private:
    void decodeNewest();
    void finish(QrScanResult outcome);

    QVideoWidget* m_video = nullptr;
    QrFrameDecoder m_decoder;
    QVideoFrame m_newest;
    bool m_decodeScheduled = false;
    bool m_finished = false;
    QrScanResult m_outcome;
};

} // namespace quirevo
