#pragma once

#include "platform/crash_reporter.h"

#include <QStringList>

#include <memory>

class QNetworkAccessManager;

namespace quirevo {

// Writes one report per unhandled error or fatal signal into a folder; with an endpoint set,
// reports of earlier runs are posted there at the next start and removed once accepted.
class LocalCrashReporter final : public CrashReporter {
public:
    struct Options {
        QString directory;
        QString caFile; // extra CA certificates for the endpoint; may be empty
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

    Options m_options;
    QString m_release;
    QVariantMap m_contexts;
    QStringList m_breadcrumbs;
    std::unique_ptr<QNetworkAccessManager> m_network;
};

} // namespace quirevo
