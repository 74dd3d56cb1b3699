#include "backend_environment.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSslCertificate>
#include <QSslError>
#include <QSysInfo>
#include <algorithm>
#include <memory>
#include <stdexcept>

#include <qcoro/qcoronetworkreply.h>
#include <qcoro/qcorotimer.h>

#include "common/clock.h"
#include "exceptions/api_exception.h"
#include "models/client_type.h"
#include "send_once_body.h"
#include "tls_library.h"

namespace quirevo {

using namespace Qt::StringLiterals;

namespace {

constexpr int kMaxRedirects = 5;

struct ReplyDeleter {
    void operator()(QNetworkReply* reply) const { reply->deleteLater(); }
};

// Qt turns an answer's 4xx or 5xx status into an error of its own: that is still an answer.
// Any other error (connection lost, body cut short, a body that does not inflate) means the
// exchange failed, whatever status came before it.
bool failed(const QNetworkReply& reply, int status) {
    const QNetworkReply::NetworkError error = reply.error();
    if (error == QNetworkReply::NoError) {
        return false;
    }
    const bool fromStatus =
        (error >= QNetworkReply::ContentAccessDenied && error <= QNetworkReply::UnknownContentError) ||
        (error >= QNetworkReply::InternalServerError && error <= QNetworkReply::UnknownServerError) ||
        error == QNetworkReply::ProxyAuthenticationRequiredError ||
        error == QNetworkReply::ProtocolInvalidOperationError; // what Qt makes of a 400
    return !(fromStatus && status >= 400);
}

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

Unreached unreachedOf(const QNetworkReply& reply, bool clockBehind) {
    switch (reply.error()) {
    case QNetworkReply::ConnectionRefusedError:
        return Unreached::Refused;
    case QNetworkReply::HostNotFoundError:
        return Unreached::UnknownHost;
    case QNetworkReply::SslHandshakeFailedError:
        return clockBehind ? Unreached::ClockBehind : Unreached::Certificate;
    default:
        return Unreached::Other;
    }
}

bool timedOut(const QNetworkReply& reply) {
    return reply.error() == QNetworkReply::OperationCanceledError || reply.error() == QNetworkReply::TimeoutError;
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
    std::unique_ptr<QNetworkReply, ReplyDeleter> reply(start(request, mode));
    if (request.uploadProgress()) {
        QObject::connect(reply.get(), &QNetworkReply::uploadProgress, reply.get(),
                         [progress = request.uploadProgress()](qint64 sent, qint64 total) {
                             if (total > 0) { // Qt says 0 of 0 once the body is out
                                 progress(sent, total);
                             }
                         });
    }
    // Why the environment ended the exchange itself; empty while the client runs it.
    QString stopped;
    // Ends the watchers below before the reply goes: they look at this frame.
    const auto watching = std::make_unique<QObject>();
    const auto stop = [&stopped, raw = reply.get()](QString why) {
        if (stopped.isEmpty()) {
            stopped = std::move(why);
            // At once: data that already waits in the event queue would otherwise come first.
            // The reply finishes within this call; see below for the frame.
            raw->abort();
        }
    };
    // The body is taken over as it arrives and counted, so that an answer larger than the limit
    // ends the exchange instead of filling memory.
    const qint64 maxBytes = m_options.maxAnswerBytes;
    QByteArray body;
    const auto tooLarge = [maxBytes, &stop] { stop(u"the answer is larger than %1 bytes"_s.arg(maxBytes)); };
    const auto checkAnnounced = [raw = reply.get(), maxBytes, &tooLarge] {
        const QVariant announced = raw->header(QNetworkRequest::ContentLengthHeader);
        if (announced.isValid() && announced.toLongLong() > maxBytes) {
            tooLarge();
        }
    };
    const auto takeOver = [raw = reply.get(), maxBytes, &body, &tooLarge, &stopped] {
        if (stopped.isEmpty()) {
            body += raw->readAll();
            if (body.size() > maxBytes) {
                body.clear();
                tooLarge();
            }
        }
    };
    // Qt stops reading from the connection while this much waits to be taken over.
    reply->setReadBufferSize(std::min<qint64>(maxBytes + 1, qint64(1) << 20));
    QObject::connect(reply.get(), &QNetworkReply::metaDataChanged, watching.get(), checkAnnounced);
    QObject::connect(reply.get(), &QNetworkReply::readyRead, watching.get(), takeOver);
    // A certificate that is not valid yet usually means that this machine's clock is behind.
    bool clockBehind = false;
    QObject::connect(reply.get(), &QNetworkReply::sslErrors, watching.get(),
                     [&clockBehind](const QList<QSslError>& errors) {
                         clockBehind = std::any_of(errors.begin(), errors.end(), [](const QSslError& e) {
                             return e.error() == QSslError::CertificateNotYetValid;
                         });
                     });
    if (m_options.exchangeLimit.count() > 0) {
        // A deadline on the clock cannot be moved, so each start makes the ones before void. They
        // end with `watching`, before this frame goes.
        Clock& clock = m_options.clock ? *m_options.clock : Clock::system();
        auto armed = std::make_shared<int>(0);
        const auto startDeadline = [&clock, armed, context = watching.get(), &stop, limit = m_options.exchangeLimit] {
            const int mine = ++*armed;
            clock.callAfter(limit, context, [armed, mine, &stop, limit] {
                if (*armed == mine) {
                    stop(u"no complete answer within %1 ms"_s.arg(limit.count()));
                }
            });
        };
        startDeadline();
        // A large document on a slow line may take longer than the limit to go out: while the
        // service takes it in, the limit counts from the last piece sent.
        QObject::connect(reply.get(), &QNetworkReply::uploadProgress, watching.get(),
                         [startDeadline](qint64 sent, qint64) {
                             if (sent > 0) {
                                 startDeadline();
                             }
                         });
    }

    co_await qCoro(reply.get()).waitForFinished();
    if (!stopped.isEmpty() || timedOut(*reply)) {
        dropHungConnections();
    }
    if (!stopped.isEmpty()) {
        // The abort resumed this frame inside one of the handlers above, which must return
        // before the frame (and the objects they belong to) goes.
        co_await QCoro::sleepFor(std::chrono::milliseconds(0));
        throw NetworkError(stopped);
    }
    takeOver();
    if (!stopped.isEmpty()) {
        throw NetworkError(stopped);
    }

    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (!status.isValid() || failed(*reply, status.toInt())) {
        throw NetworkError(reply->errorString(), unreachedOf(*reply, clockBehind));
    }
    const QByteArray encoding = reply->rawHeader("Content-Encoding").trimmed().toLower();
    if (!body.isEmpty() && !encoding.isEmpty() && encoding != "identity") {
        throw NetworkError(
            u"the answer is encoded as \"%1\", which was not asked for"_s.arg(QString::fromLatin1(encoding)));
    }
    HeaderList headers;
    for (const auto& [name, value] : reply->rawHeaderPairs()) {
        headers.append({QString::fromLatin1(name), QString::fromLatin1(value)});
    }
    co_return ApiResponse(status.toInt(), std::move(body),
                          reply->attribute(QNetworkRequest::HttpReasonPhraseAttribute).toByteArray(),
                          std::move(headers));
}

} // namespace quirevo
