#pragma once

#include <QByteArray>
#include <QIODevice>

namespace quirevo {

// A request body that can be read once and never rewound. Qt sends a request again by itself
// when its connection ends before the answer, also after the server took it; it needs to rewind
// the body for that, and with this one it gives up with an error instead.
class SendOnceBody final : public QIODevice {
public:
    SendOnceBody(QByteArray bytes, QObject* parent);

    bool isSequential() const override { return true; }
    bool reset() override { return false; }
    qint64 bytesAvailable() const override;
    qint64 size() const override { return m_bytes.size(); }

protected:
    qint64 readData(char* data, qint64 maxSize) override;
    qint64 writeData(const char*, qint64) override { return -1; }

private:
    const QByteArray m_bytes;
    qint64 m_position = 0;
};

} // namespace quirevo
