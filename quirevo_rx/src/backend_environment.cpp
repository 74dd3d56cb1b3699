#include "backend_environment.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSslCertificate>
#include <QSysInfo>
#include <memory>
#include <stdexcept>

#include <qcoro/qcoronetworkreply.h>

#include "exceptions/api_exception.h"
#include "models/client_type.h"

namespace quirevo {

using namespace Qt::StringLiterals;

namespace {

constexpr int kMaxRedirects = 5;

struct ReplyDeleter {
    void operator()(QNetworkReply* reply) const { reply->deleteLater(); }
};

// Errors of the exchange itself, as opposed to an HTTP status the server chose to send.
bool isTransportError(QNetworkReply::NetworkError error) {
    return error != QNetworkReply::NoError && (error < QNetworkReply::ContentAccessDenied);
}

} // namespace

BackendEnvironment::BackendEnvironment(QNetworkAccessManager& client, Options options)
    : m_client(client)
    , m_options(std::move(options)) {
    if (!m_options.caFile.isEmpty()) {
        m_extraCas = QSslCertificate::fromPath(m_options.caFile, QSsl::Pem);
        if (m_extraCas.isEmpty()) {
            throw std::runtime_error("no CA certificate in " + m_options.caFile.toStdString());
        }
    }
    m_client.setRedirectPolicy(QNetworkRequest::NoLessSafeRedirectPolicy);
    m_client.setTransferTimeout(static_cast<int>(m_options.transferTimeout.count()));
    m_log.fine(u"Creating Backend with "_s + QString::fromLatin1(m_client.metaObject()->className()) +
               u" as innerClient"_s);
}

QString BackendEnvironment::userAgent() {
    return kUserAgentMarker.toString() + u'/' + QStringLiteral(QUIREVO_VERSION) + u" ("_s +
           QSysInfo::prettyProductName() + u"; "_s + QSysInfo::currentCpuArchitecture() + u") Qt/"_s +
           QString::fromLatin1(qVersion());
}

const QSslConfiguration& BackendEnvironment::sslConfiguration() {
    if (!m_ssl) {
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
    wire.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    // The service speaks HTTP/1.1 with keep-alive; HTTP/2 would drop the Connection header.
    wire.setAttribute(QNetworkRequest::Http2AllowedAttribute, false);
    wire.setRawHeader("User-Agent", userAgent().toUtf8());
    for (const auto& [name, value] : request.headersForSending()) {
        wire.setRawHeader(name.toUtf8(), value.toUtf8());
    }
    if (mode == ConnectionMode::Persistent) {
        wire.setRawHeader("Connection", "keep-alive");
    } else {
        // Tells Qt not to add its own keep-alive and to drop the connection afterwards.
        wire.setRawHeader("Connection", "close");
    }
    return wire;
}

QCoro::Task<ApiResponse> BackendEnvironment::send(const ApiRequest& request, ConnectionMode mode) {
    const QNetworkRequest wire = buildRequest(request, mode);
    const QByteArray verb = request.method().toLatin1();
    // A POST without a body still says "Content-Length: 0", or the server waits for one.
    std::unique_ptr<QNetworkReply, ReplyDeleter> reply(request.body().isEmpty() && verb == "GET"
                                                           ? m_client.sendCustomRequest(wire, verb)
                                                           : m_client.sendCustomRequest(wire, verb, request.body()));
    if (request.uploadProgress()) {
        QObject::connect(reply.get(), &QNetworkReply::uploadProgress, reply.get(),
                         [progress = request.uploadProgress()](qint64 sent, qint64 total) {
                             if (total > 0) { // Qt says 0 of 0 once the body is out
                                 progress(sent, total);
                             }
                         });
    }
    co_await qCoro(reply.get()).waitForFinished();

    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (isTransportError(reply->error()) || !status.isValid()) {
        throw NetworkError(reply->errorString());
    }
    HeaderList headers;
    for (const auto& [name, value] : reply->rawHeaderPairs()) {
        headers.append({QString::fromLatin1(name), QString::fromLatin1(value)});
    }
    co_return ApiResponse(status.toInt(), reply->readAll(),
                          reply->attribute(QNetworkRequest::HttpReasonPhraseAttribute).toByteArray(),
                          std::move(headers));
}

} // namespace quirevo
