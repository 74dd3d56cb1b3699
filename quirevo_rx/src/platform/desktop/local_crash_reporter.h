#pragma once

#include <QHash>
#include <QJsonObject>
#include <QStringList>
#include <memory>

#include "platform/crash_reporter.h"

class QNetworkAccessManager;

namespace quirevo {

// Writes one report per unhandled error or fatal signal into a folder; with an endpoint set,
// reports of earlier runs are posted there at the next start and removed once accepted.
// The same error again only counts up in its report, and the folder keeps the newest reports
// only, so an error that repeats every second cannot fill the disk.
class LocalCrashReporter final : public CrashReporter {
public:
    // The error and the stack trace of a report are cut to this many characters each: a report
    // of an error whose text came from outside (a service's answer) stays small.
    static constexpr qsizetype kMaxField = 16 * 1024;

    struct Options {
        QString directory;
        QString caFile; // extra CA certificates for the endpoint; may be empty
        int maxReports = 20;
    };

    explicit LocalCrashReporter(Options options);
    ~LocalCrashReporter() override;

    void start(const QString& endpoint, const QString& release) override;
    void setContext(const QString& key, const QVariantMap& values) override;
    void recordNavigation(const QString& route) override;
    void reportError(const QString& source, const QString& error, const QString& stackTrace) override;

    // Reports waiting to be sent, oldest first.
    QStringList pendingReports() const;

private:
    void installFatalHandlers();
    void sendPending(const QString& endpoint);
    bool write(const QString& path, const QJsonObject& report) const;
    void removeOldest() const;

    struct Written {
        QString path;
        QJsonObject report;
    };

    Options m_options;
    QString m_release;
    QVariantMap m_contexts;
    QStringList m_breadcrumbs;
    std::unique_ptr<QNetworkAccessManager> m_network;
    // This run's reports by source and error, to fold repeats into.
    QHash<QString, Written> m_written;
    int m_sequence = 0;
};

} // namespace quirevo
