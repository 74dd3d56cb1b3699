#pragma once

#include <QStringList>
#include <memory>
#include <mutex>

#include "common/logger.h"
#include "qt_printers.h"

namespace quirevo::test {

// Captures every log line of every logger while it lives.
class LogCapture {
public:
    LogCapture();
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    std::vector<LogRecord> records() const;
    // "LEVEL logger: message" lines.
    QStringList lines() const;
    QStringList messages(const QString& logger) const;
    bool contains(const QString& text) const;

private:
    class Sink;
    std::shared_ptr<Sink> m_sink;
};

} // namespace quirevo::test
