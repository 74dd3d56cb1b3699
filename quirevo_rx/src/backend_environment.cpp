#include "backend_environment.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSslCertificate>
#include <QSysInfo>
#include <algorithm>
#include <memory>
#include <stdexcept>

#include "common/clock.h"
#include "exceptions/api_exception.h"
#include "models/client_type.h"
#include "send_once_body.h"
#include "service_exchange.h"
#include "tls_library.h"

namespace quirevo {

using namespace Qt::StringLiterals;

namespace {

constexpr int kMaxRedirects = 5;

// A request that may create or charge something goes out once; what only reads or sets a value
// may be sent again.
bool sendOnce(const QByteArray& verb) {
    return verb != "GET" && verb != "HEAD" && verb != "PUT" && verb != "DELETE" && verb != "OPTIONS";
}

} // namespace

BackendEnvironment::BackendEnvironment(QNetworkAccessManager& client, Options options)
    : m_client(client)
    , m_options(std::move(options)) {
    if (!m_options.caFile.isEmpty()) {
        prepareTlsLibrary();
        m_extraCas = QSslCertificate::fromPath(m_options.caFile, QSsl::Pem);
        if (m_extraCas.isEmpty()) {
            throw std::runtime_error("no CA certificate in " + m_options.caFile.toStdString());
        }
    }
    configure(m_client);
    m_log.fine(u"Creating Backend with "_s + QString::fromLatin1(m_client.metaObject()->className()) +
               u" as innerClient"_s);
}

BackendEnvironment::~BackendEnvironment() = default;

void BackendEnvironment::configure(QNetworkAccessManager& client) const {
    // Redirects stay on the service's own host: the key must never travel to another one.
    client.setRedirectPolicy(QNetworkRequest::SameOriginRedirectPolicy);
    client.setTransferTimeout(static_cast<int>(m_options.transferTimeout.count()));
}

QNetworkAccessManager& BackendEnvironment::oneOffClient() {
    // Each new TLS connection leaves its session in the TLS context that its client shares with
    // every connection to the host, for the session's lifetime (hours). The shared client keeps
    // that context as long as it holds any connection, i.e. for ever while a list polls: 9 kB
    // per one-off exchange. One-off exchanges get a client of their own that drops the context
    // with each connection.
    if (!m_oneOffClient) {
        m_oneOffClient = std::make_unique<QNetworkAccessManager>();
        configure(*m_oneOffClient);
    }
    return *m_oneOffClient;
}

QNetworkAccessManager& BackendEnvironment::persistentClient() {
    return m_freshClient ? *m_freshClient : m_client;
}

namespace {

// Deleted once the replies it still runs have ended; with `owner` at the latest.
void retireWhenIdle(std::unique_ptr<QNetworkAccessManager> client, QObject& owner) {
    QNetworkAccessManager* retired = client.release();
    retired->setParent(&owner);
    const QList<QNetworkReply*> running = retired->findChildren<QNetworkReply*>();
    if (running.isEmpty()) {
        retired->deleteLater();
        return;
    }
    auto remaining = std::make_shared<qsizetype>(running.size());
    for (QNetworkReply* reply : running) {
        QObject::connect(reply, &QObject::destroyed, retired, [retired, remaining] {
            if (--*remaining == 0) {
                retired->deleteLater();
            }
        });
    }
}

} // namespace

// Qt keeps a connection that never finished its handshake and gives it the next request, which
// then hangs as well, for as long as the program runs. After a time-out the later requests go
// through clients of their own, with connections of their own.
void BackendEnvironment::dropHungConnections() {
    m_log.info(u"an exchange timed out: later ones open new connections"_s);
    auto fresh = std::make_unique<QNetworkAccessManager>();
    configure(*fresh);
    if (m_freshClient) {
        retireWhenIdle(std::move(m_freshClient), m_client);
    }
    m_freshClient = std::move(fresh);
    if (m_oneOffClient) {
        retireWhenIdle(std::move(m_oneOffClient), m_client);
    }
}

QString BackendEnvironment::userAgent() {
    return kUserAgentMarker.toString() + u'/' + QStringLiteral(QUIREVO_VERSION) + u" ("_s +
           QSysInfo::prettyProductName() + u"; "_s + QSysInfo::currentCpuArchitecture() + u") Qt/"_s +
           QString::fromLatin1(qVersion());
}

const QSslConfiguration& BackendEnvironment::sslConfiguration() {
    if (!m_ssl) {
        prepareTlsLibrary();
        m_ssl = QSslConfiguration::defaultConfiguration();
        m_ssl->setPeerVerifyMode(QSslSocket::VerifyPeer);
        if (!m_extraCas.isEmpty()) {
            m_ssl->addCaCertificates(m_extraCas);
        }
    }
    return *m_ssl;
}

QNetworkRequest BackendEnvironment::buildRequest(const ApiRequest& request, ConnectionMode mode) {
    QNetworkRequest wire(request.url());
    wire.setSslConfiguration(sslConfiguration());
    wire.setMaximumRedirectsAllowed(kMaxRedirects);
    wire.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::SameOriginRedirectPolicy);
    // The service speaks HTTP/1.1 with keep-alive; HTTP/2 would drop the Connection header.
    wire.setAttribute(QNetworkRequest::Http2AllowedAttribute, false);
    wire.setRawHeader("User-Agent", userAgent().toUtf8());
    // Answers come as they are: Qt's own inflating hands over a body that does not inflate,
    // or inflates only in part, as if it were complete.
    wire.setRawHeader("Accept-Encoding", "identity");
    for (const auto& [name, value] : request.headersForSending()) {
        wire.setRawHeader(name.toUtf8(), value.toUtf8());
    }
    if (mode == ConnectionMode::Persistent) {
        wire.setRawHeader("Connection", "keep-alive");
    } else {
        // Tells Qt not to add its own keep-alive and to drop the connection afterwards.
        wire.setRawHeader("Connection", "close");
        // Nor is the connection kept for the next request, nor its TLS context: see oneOffClient().
        wire.setAttribute(QNetworkRequest::ConnectionCacheExpiryTimeoutSecondsAttribute, 0);
    }
    return wire;
}

QNetworkReply* BackendEnvironment::start(const ApiRequest& request, ConnectionMode mode) {
    const QByteArray verb = request.method().toLatin1();
    if (!sendOnce(verb)) {
        QNetworkAccessManager& client = mode == ConnectionMode::OneOff ? oneOffClient() : persistentClient();
        const QNetworkRequest wire = buildRequest(request, mode);
        return request.body().isEmpty() && verb == "GET" ? client.sendCustomRequest(wire, verb)
                                                         : client.sendCustomRequest(wire, verb, request.body());
    }
    // On a connection of its own, so that no kept-alive connection the server has just closed
    // can end it before the server saw it; and with a body Qt cannot send a second time.
    QNetworkRequest wire = buildRequest(request, ConnectionMode::OneOff);
    // Streamed as it is, not copied into a buffer that Qt could rewind. A POST without a body
    // still says "Content-Length: 0", or the server waits for one.
    wire.setHeader(QNetworkRequest::ContentLengthHeader, request.body().size());
    wire.setAttribute(QNetworkRequest::DoNotBufferUploadDataAttribute, true);
    auto* body = new SendOnceBody(request.body(), nullptr);
    QNetworkReply* reply = oneOffClient().sendCustomRequest(wire, verb, body);
    body->setParent(reply);
    return reply;
}

QCoro::Task<ApiResponse> BackendEnvironment::send(const ApiRequest& request, ConnectionMode mode) {
    ServiceExchange exchange(start(request, mode), request.uploadProgress(),
                             {.maxAnswerBytes = m_options.maxAnswerBytes,
                              .exchangeLimit = m_options.exchangeLimit,
                              .clock = m_options.clock});
    co_await exchange.finished();
    if (exchange.timedOut()) {
        dropHungConnections();
    }
    co_return exchange.answer();
}

} // namespace quirevo
