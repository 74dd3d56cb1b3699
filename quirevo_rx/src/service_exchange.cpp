#include "service_exchange.h"

#include <QNetworkReply>
#include <QSslError>
#include <algorithm>

#include <qcoro/qcoronetworkreply.h>

#include "common/clock.h"
#include "exceptions/api_exception.h"

namespace quirevo {

using namespace Qt::StringLiterals;

namespace {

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

} // namespace

void ServiceExchange::ReplyDeleter::operator()(QNetworkReply* reply) const {
    reply->deleteLater();
}

ServiceExchange::ServiceExchange(QNetworkReply* reply, ApiRequest::UploadProgress progress, Limits limits)
    : m_reply(reply)
    , m_limits(limits) {
    if (progress) {
        connect(m_reply.get(), &QNetworkReply::uploadProgress, this,
                [progress = std::move(progress)](qint64 sent, qint64 total) {
                    if (total > 0) { // Qt says 0 of 0 once the body is out
                        progress(sent, total);
                    }
                });
    }
    // Qt stops reading from the connection while this much waits to be taken over, so that an
    // answer larger than the limit ends the exchange instead of filling memory.
    m_reply->setReadBufferSize(std::min<qint64>(m_limits.maxAnswerBytes + 1, qint64(1) << 20));
    connect(m_reply.get(), &QNetworkReply::metaDataChanged, this, &ServiceExchange::checkAnnounced);
    connect(m_reply.get(), &QNetworkReply::readyRead, this, &ServiceExchange::takeOver);
    connect(m_reply.get(), &QNetworkReply::sslErrors, this, [this](const QList<QSslError>& errors) {
        m_clockBehind = std::any_of(errors.begin(), errors.end(),
                                    [](const QSslError& e) { return e.error() == QSslError::CertificateNotYetValid; });
    });
    if (m_limits.exchangeLimit.count() > 0) {
        startDeadline();
        // A large document on a slow line may take longer than the limit to go out.
        connect(m_reply.get(), &QNetworkReply::uploadProgress, this, [this](qint64 sent, qint64) {
            if (sent > 0) {
                startDeadline();
            }
        });
    }
}

ServiceExchange::~ServiceExchange() = default;

QCoro::Task<> ServiceExchange::finished() {
    co_await qCoro(m_reply.get()).waitForFinished();
}

bool ServiceExchange::timedOut() const {
    const QNetworkReply::NetworkError error = m_reply->error();
    return !m_stopped.isEmpty() || error == QNetworkReply::OperationCanceledError ||
           error == QNetworkReply::TimeoutError;
}

void ServiceExchange::stop(QString why) {
    if (!m_stopped.isEmpty()) {
        return;
    }
    m_stopped = std::move(why);
    // Nothing more is taken over, whatever already waits in the event queue. The abort comes
    // from the event loop: inside this handler it would end the exchange, and with it this
    // object, under the handler's feet.
    disconnect(m_reply.get(), &QNetworkReply::readyRead, this, &ServiceExchange::takeOver);
    QMetaObject::invokeMethod(m_reply.get(), &QNetworkReply::abort, Qt::QueuedConnection);
}

void ServiceExchange::checkAnnounced() {
    const QVariant announced = m_reply->header(QNetworkRequest::ContentLengthHeader);
    if (announced.isValid() && announced.toLongLong() > m_limits.maxAnswerBytes) {
        stop(u"the answer is larger than %1 bytes"_s.arg(m_limits.maxAnswerBytes));
    }
}

void ServiceExchange::takeOver() {
    if (!m_stopped.isEmpty()) {
        return;
    }
    m_body += m_reply->readAll();
    if (m_body.size() > m_limits.maxAnswerBytes) {
        m_body.clear();
        stop(u"the answer is larger than %1 bytes"_s.arg(m_limits.maxAnswerBytes));
    }
}

void ServiceExchange::startDeadline() {
    // A deadline on the clock cannot be moved, so each start makes the ones before void.
    const int mine = ++m_deadline;
    Clock& clock = m_limits.clock ? *m_limits.clock : Clock::system();
    clock.callAfter(m_limits.exchangeLimit, this, [this, mine] {
        if (m_deadline == mine) {
            stop(u"no complete answer within %1 ms"_s.arg(m_limits.exchangeLimit.count()));
        }
    });
}

ApiResponse ServiceExchange::answer() {
    takeOver(); // what arrived with the end
    if (!m_stopped.isEmpty()) {
        throw NetworkError(m_stopped);
    }
    const QVariant status = m_reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (!status.isValid() || failed(*m_reply, status.toInt())) {
        throw NetworkError(m_reply->errorString(), unreachedOf(*m_reply, m_clockBehind));
    }
    const QByteArray encoding = m_reply->rawHeader("Content-Encoding").trimmed().toLower();
    if (!m_body.isEmpty() && !encoding.isEmpty() && encoding != "identity") {
        throw NetworkError(
            u"the answer is encoded as \"%1\", which was not asked for"_s.arg(QString::fromLatin1(encoding)));
    }
    HeaderList headers;
    for (const auto& [name, value] : m_reply->rawHeaderPairs()) {
        headers.append({QString::fromLatin1(name), QString::fromLatin1(value)});
    }
    return ApiResponse(status.toInt(), std::move(m_body),
                       m_reply->attribute(QNetworkRequest::HttpReasonPhraseAttribute).toByteArray(),
                       std::move(headers));
}

} // namespace quirevo
