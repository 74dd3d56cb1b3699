/*
 * Filters log records by a process-wide threshold and passes the rest to one shared sink. The
 * threshold is atomic, so a suppressed message costs no lock. The sink is read and written under
 * the mutex, which also keeps lines from different threads apart.
 */
#include "logger.h"

#include <atomic>
#include <cstdio>
#include <mutex>

namespace quirevo {

using namespace Qt::StringLiterals;

namespace {

struct LogConfig {
    std::atomic<int> threshold{static_cast<int>(LogLevel::Off)};
    std::mutex mutex;
    std::shared_ptr<LogSink> sink;
};

// Built at first use, so static objects in other files can log during their own construction.
LogConfig& config() {
    static LogConfig instance;
    return instance;
}

constexpr std::pair<LogLevel, const char*> kLevelNames[] = {
    {LogLevel::Finest, "FINEST"},   {LogLevel::Finer, "FINER"},   {LogLevel::Fine, "FINE"}, {LogLevel::Info, "INFO"},
    {LogLevel::Warning, "WARNING"}, {LogLevel::Severe, "SEVERE"}, {LogLevel::Off, "OFF"},
};

} // namespace

QString logLevelName(LogLevel level) {
    for (const auto& [value, name] : kLevelNames) {
        if (value == level) {
            return QString::fromLatin1(name);
        }
    }
    return u"LEVEL"_s;
}

std::optional<LogLevel> parseLogLevel(const QString& name) {
    const QString upper = name.trimmed().toUpper();
    for (const auto& [value, levelName] : kLevelNames) {
        if (upper == QLatin1StringView(levelName)) {
            return value;
        }
    }
    if (upper == "ALL"_L1) {
        return LogLevel::Finest;
    }
    return std::nullopt;
}

void StderrLogSink::write(const LogRecord& record) {
    const QString line = record.time.toString(u"HH:mm:ss.zzz"_s) + u' ' + logLevelName(record.level) + u' ' +
                         record.loggerName + u": "_s + record.message + u'\n';
    std::fputs(line.toLocal8Bit().constData(), stderr);
}

namespace logging {

void configure(LogLevel level, std::shared_ptr<LogSink> sink) {
    auto& c = config();
    std::lock_guard lock(c.mutex);
    c.sink = std::move(sink);
    // Without a sink the threshold becomes Off, so isLoggable() refuses every level and callers
    // skip building messages.
    c.threshold = static_cast<int>(c.sink ? level : LogLevel::Off);
}

void reset() {
    configure(LogLevel::Off, nullptr);
}

LogLevel threshold() {
    return static_cast<LogLevel>(config().threshold.load());
}

} // namespace logging

Logger::Logger(QString name)
    : m_name(std::move(name)) {}

bool Logger::isLoggable(LogLevel level) const {
    // Off is ruled out first because as a record's level it would pass the comparison: 2000 >=
    // 2000.
    return level != LogLevel::Off && static_cast<int>(level) >= config().threshold.load(std::memory_order_relaxed);
}

void Logger::log(LogLevel level, const QString& message) const {
    if (!isLoggable(level)) {
        return;
    }
    auto& c = config();
    // Held during write(), so a sink must not log at an enabled level or call configure(): the
    // mutex is not recursive.
    std::lock_guard lock(c.mutex);
    // The sink may have been removed between the level check and the lock.
    if (c.sink) {
        c.sink->write(LogRecord{level, m_name, message, QDateTime::currentDateTime()});
    }
}

} // namespace quirevo
