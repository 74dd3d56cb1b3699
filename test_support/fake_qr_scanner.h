#pragma once

#include "platform/qr_scanner.h"

namespace quirevo::test {

// Answers every scan with the result the test set, without a camera.
class FakeQrScanner final : public QrScanner {
public:
    QCoro::Task<QrScanResult> scan() override {
        ++m_scans;
        QrScanResult result = m_result; // QCoro moves from what it is given
        co_return result;
    }

    void setResult(QrScanResult result) { m_result = std::move(result); }
    int scans() const { return m_scans; }

private:
    QrScanResult m_result = QrScanText{};
    int m_scans = 0;
};

} // namespace quirevo::test
