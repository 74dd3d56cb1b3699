/*
 * Routes logging at the finest level into a sink that stores the records under a lock, and resets
 * logging when the capture ends. The queries work on a copy that records() takes, so lines logged
 * during a query do not disturb it.
 */
#include "log_capture.h"

namespace quirevo::test {

using namespace Qt::StringLiterals;

class LogCapture::Sink final : public LogSink {
public:
    void write(const LogRecord& record) override {
        std::lock_guard lock(mutex);
        records.push_back(record);
    }
    mutable std::mutex mutex;
    std::vector<LogRecord> records;
};

LogCapture::LogCapture()
    : m_sink(std::make_shared<Sink>()) {
    logging::configure(LogLevel::Finest, m_sink);
}

LogCapture::~LogCapture() {
    logging::reset();
}

std::vector<LogRecord> LogCapture::records() const {
    std::lock_guard lock(m_sink->mutex);
    return m_sink->records;
}

QStringList LogCapture::lines() const {
    QStringList result;
    for (const auto& r : records()) {
        result.append(logLevelName(r.level) + u' ' + r.loggerName + u": "_s + r.message);
    }
    return result;
}

QStringList LogCapture::messages(const QString& logger) const {
    QStringList result;
    for (const auto& r : records()) {
        if (r.loggerName == logger) {
            result.append(r.message);
        }
    }
    return result;
}

// Searches the formatted lines, so a level or logger name matches as well as a message.
bool LogCapture::contains(const QString& text) const {
    for (const auto& line : lines()) {
        if (line.contains(text)) {
            return true;
        }
    }
    return false;
}

} // namespace quirevo::test
