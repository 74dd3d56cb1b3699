#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QUrl>
#include <functional>
#include <optional>
#include <utility>

#include <qcoro/qcorotask.h>

namespace quirevo {

class ApiRequest;

// Query parameters in the order the caller gives them.
using QueryParameters = QList<std::pair<QString, QString>>;
using HeaderList = QList<std::pair<QString, QString>>;

// One answer of the backend. The body is complete when send() returns.
class ApiResponse {
public:
    ApiResponse() = default;
    ApiResponse(int statusCode, QByteArray body, QByteArray reasonPhrase = {}, HeaderList headers = {});

    int statusCode() const { return m_statusCode; }
    const QByteArray& reasonPhrase() const { return m_reasonPhrase; }
    const HeaderList& headers() const { return m_headers; }
    const QByteArray& bytes() const { return m_body; }
    // The body decoded as UTF-8.
    QString text() const { return QString::fromUtf8(m_body); }

private:
    int m_statusCode = 0;
    QByteArray m_body;
    QByteArray m_reasonPhrase;
    HeaderList m_headers;
};

enum class ConnectionMode {
    Persistent, // shared client, connection kept open for the next request
    OneOff      // a connection of its own, closed after the answer
};

// The print service as the logic units see it.
class Backend {
public:
    virtual ~Backend() = default;

    virtual QString host() const = 0;
    // "/api/v1" for the print service; a web address outside the API has its own.
    virtual QString basePath() const;
    // The map {host, basePath} as a text form.
    QString toString() const;

    // Sends the request and yields the complete answer. No time-out, no retry, no status check;
    // throws NetworkError when the exchange fails.
    virtual QCoro::Task<ApiResponse> send(const ApiRequest& request,
                                          ConnectionMode mode = ConnectionMode::Persistent) = 0;
};

// One backend call. The URL is fixed at construction; headers and body are set before sending.
class ApiRequest {
public:
    ApiRequest(QString method, QString path, const Backend& backend,
               std::optional<QueryParameters> queryParameters = std::nullopt);

    const QString& method() const { return m_method; }
    const QString& path() const { return m_path; }
    const QUrl& url() const { return m_url; }
    const std::optional<QueryParameters>& queryParameters() const { return m_query; }

    // Header names are case-insensitive; setting a name again replaces the value in place.
    void setHeader(const QString& name, const QString& value);
    std::optional<QString> header(const QString& name) const;
    const HeaderList& headers() const { return m_headers; }

    // A text body is sent as UTF-8 and its content type gains "; charset=utf-8".
    void setBody(const QString& text);
    // A byte body keeps the content type exactly as set.
    void setBodyBytes(QByteArray bytes);
    const QByteArray& body() const { return m_body; }
    bool hasTextBody() const { return m_textBody; }

    // Told the bytes of the body sent so far and the body's size while it goes out; backends
    // that cannot tell never call it.
    using UploadProgress = std::function<void(qint64 sent, qint64 total)>;
    void setUploadProgress(UploadProgress progress) { m_uploadProgress = std::move(progress); }
    const UploadProgress& uploadProgress() const { return m_uploadProgress; }

    // The headers as they go on the wire: the caller's, with the charset rule applied.
    HeaderList headersForSending() const;

    // {method: …, path: …, query: …, backend: {host: …, basePath: …}}; never headers or body.
    QString toString() const;

private:
    QString m_method;
    QString m_path;
    std::optional<QueryParameters> m_query;
    QString m_backendText;
    QUrl m_url;
    HeaderList m_headers;
    QByteArray m_body;
    bool m_textBody = false;
    UploadProgress m_uploadProgress;
};

} // namespace quirevo
