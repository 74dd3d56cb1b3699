#pragma once

#include <QList>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <chrono>
#include <memory>
#include <optional>

#include "common/logger.h"
#include "models/backend.h"

class QNetworkAccessManager;
class QNetworkReply;
class QNetworkRequest;

namespace quirevo {

class Clock;

// The print service reached over HTTPS through the program's one QNetworkAccessManager; one-off
// exchanges go through a client of the environment's own.
class BackendEnvironment final : public Backend {
public:
    struct Options {
        QString host;   // host name, optionally with ":port"
        QString caFile; // extra CA certificates (PEM) to trust besides the system's; may be empty
        // The HTTP client gives up when no byte moved for this long; 0 waits for ever.
        std::chrono::milliseconds transferTimeout{std::chrono::minutes(2)};
        // The path before every request's own; none: the service's API path.
        std::optional<QString> basePath;
        // The whole exchange (sending, waiting, reading) ends after this, so that a server that
        // answers a byte at a time cannot hold a unit for ever; 0 waits for ever. While a body
        // is still going out it counts from the last piece sent.
        std::chrono::milliseconds exchangeLimit{std::chrono::minutes(10)};
        // An answer larger than this is dropped while it arrives, so memory stays bounded.
        qint64 maxAnswerBytes = qint64(256) * 1024 * 1024;
        // What the exchange limit is counted on; none: the wall clock.
        Clock* clock = nullptr;
    };

    // `client` must outlive the environment. Throws std::runtime_error when the CA file is unusable.
    BackendEnvironment(QNetworkAccessManager& client, Options options);
    ~BackendEnvironment() override;

    QString host() const override { return m_options.host; }
    QString basePath() const override { return m_options.basePath.value_or(Backend::basePath()); }
    QCoro::Task<ApiResponse> send(const ApiRequest& request, ConnectionMode mode) override;

    // "OrbelQuirevo/<version> (<os>; <cpu>) Qt/<version>"
    static QString userAgent();

private:
    QNetworkRequest buildRequest(const ApiRequest& request, ConnectionMode mode);
    QNetworkReply* start(const ApiRequest& request, ConnectionMode mode);
    const QSslConfiguration& sslConfiguration();
    void configure(QNetworkAccessManager& client) const;
    QNetworkAccessManager& oneOffClient();
    QNetworkAccessManager& persistentClient();
    void dropHungConnections();

    QNetworkAccessManager& m_client;
    std::unique_ptr<QNetworkAccessManager> m_oneOffClient; // made with the first one-off exchange
    std::unique_ptr<QNetworkAccessManager> m_freshClient;  // in place of `m_client` after a time-out
    Options m_options;
    QList<QSslCertificate> m_extraCas;
    // Built at the first request: Qt's default configuration loads the TLS library.
    std::optional<QSslConfiguration> m_ssl;
    Logger m_log{QStringLiteral("BackendEnvironment")};
};

} // namespace quirevo
