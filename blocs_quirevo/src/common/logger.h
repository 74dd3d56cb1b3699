#pragma once

#include <QDateTime>
#include <QString>
#include <memory>

namespace quirevo {

enum class LogLevel { Finest = 300, Finer = 400, Fine = 500, Info = 800, Warning = 900, Severe = 1000, Off = 2000 };

QString logLevelName(LogLevel level);
// Accepts the level names in any case ("fine", "SEVERE", "off"); nullopt for anything else.
std::optional<LogLevel> parseLogLevel(const QString& name);

struct LogRecord {
    LogLevel level = LogLevel::Info;
    QString loggerName;
    QString message;
    QDateTime time;
};

class LogSink {
public:
    virtual ~LogSink() = default;
    virtual void write(const LogRecord& record) = 0;
};

// Writes "HH:mm:ss.zzz LEVEL name: message" lines to standard error.
class StderrLogSink final : public LogSink {
public:
    void write(const LogRecord& record) override;
};

// Where log records go. Nothing is written until a sink and a level are set.
namespace logging {
void configure(LogLevel threshold, std::shared_ptr<LogSink> sink);
void reset();
LogLevel threshold();
} // namespace logging

// A named logger; cheap to copy. Build expensive messages only after isLoggable().
class Logger {
public:
    explicit Logger(QString name);

    const QString& name() const { return m_name; }
    bool isLoggable(LogLevel level) const;
    void log(LogLevel level, const QString& message) const;

    void finest(const QString& message) const { log(LogLevel::Finest, message); }
    void finer(const QString& message) const { log(LogLevel::Finer, message); }
    void fine(const QString& message) const { log(LogLevel::Fine, message); }
    void info(const QString& message) const { log(LogLevel::Info, message); }
    void warning(const QString& message) const { log(LogLevel::Warning, message); }
    void severe(const QString& message) const { log(LogLevel::Severe, message); }

private:
    QString m_name;
};

} // namespace quirevo
