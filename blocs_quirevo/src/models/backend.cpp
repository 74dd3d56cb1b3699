/*
 * Builds requests and holds answers for the print service. An ApiRequest computes its URL from the
 * backend's host and base path once, in the constructor, and afterwards only collects headers and
 * a body. Whether that body was set as text or as bytes decides what headersForSending() does to
 * the content type.
 */
#include "backend.h"

#include <QUrlQuery>

#include "common/text_form.h"

namespace quirevo {

using namespace Qt::StringLiterals;

namespace {

// For display only, so nothing is encoded: no query gives "null", an empty one "{}", and id with
// 42 gives "{id: 42}".
QString queryText(const std::optional<QueryParameters>& query) {
    if (!query) {
        return u"null"_s;
    }
    QStringList entries;
    for (const auto& [key, value] : *query) {
        entries.append(key + u": "_s + value);
    }
    return u'{' + entries.join(u", ") + u'}';
}

} // namespace

ApiResponse::ApiResponse(int statusCode, QByteArray body, QByteArray reasonPhrase, HeaderList headers)
    : m_statusCode(statusCode)
    , m_body(std::move(body))
    , m_reasonPhrase(std::move(reasonPhrase))
    , m_headers(std::move(headers)) {}

QString Backend::basePath() const {
    return u"/api/v1"_s;
}

QString Backend::toString() const {
    return TextMap().text(u"host", host()).text(u"basePath", basePath()).toString();
}

// The backend is kept only as text, so the request does not depend on its lifetime.
ApiRequest::ApiRequest(QString method, QString path, const Backend& backend,
                       std::optional<QueryParameters> queryParameters)
    : m_method(std::move(method))
    , m_path(std::move(path))
    , m_query(std::move(queryParameters))
    , m_backendText(backend.toString()) {
    // The host may carry a port for local setups ("localhost:8443").
    m_url = QUrl(u"https://"_s + backend.host());
    // The parts are joined without a separator, so the path must bring its own slash: "/api/v1"
    // and "/jobs/42" give "/api/v1/jobs/42".
    m_url.setPath(backend.basePath() + m_path);
    if (m_query && !m_query->isEmpty()) {
        // Encode every reserved character so values such as "a&b=c.pdf" stay one value.
        QStringList pairs;
        for (const auto& [key, value] : *m_query) {
            pairs.append(QString::fromLatin1(QUrl::toPercentEncoding(key)) + u'=' +
                         QString::fromLatin1(QUrl::toPercentEncoding(value)));
        }
        // The pairs are already encoded ("a&b" has become "a%26b"); decoded mode would encode each
        // percent sign again.
        m_url.setQuery(pairs.join(u'&'), QUrl::StrictMode);
    }
}

// A replaced header keeps its position and the spelling of its first setting: "x-api-key" set
// after "X-Api-Key" changes only the value.
void ApiRequest::setHeader(const QString& name, const QString& value) {
    for (auto& [existing, old] : m_headers) {
        if (existing.compare(name, Qt::CaseInsensitive) == 0) {
            old = value;
            return;
        }
    }
    m_headers.append({name, value});
}

// nullopt means the header was not set, which differs from a header set to an empty value.
std::optional<QString> ApiRequest::header(const QString& name) const {
    for (const auto& [existing, value] : m_headers) {
        if (existing.compare(name, Qt::CaseInsensitive) == 0) {
            return value;
        }
    }
    return std::nullopt;
}

void ApiRequest::setBody(const QString& text) {
    m_body = text.toUtf8();
    m_textBody = true;
}

void ApiRequest::setBodyBytes(QByteArray bytes) {
    m_body = std::move(bytes);
    m_textBody = false;
}

// Works on a copy, so m_headers keeps the caller's values and repeated calls give the same result.
// For a text body, "application/json" becomes "application/json; charset=utf-8", a value that
// already names a charset is left alone, and a missing content type becomes text/plain.
HeaderList ApiRequest::headersForSending() const {
    HeaderList result = m_headers;
    if (!m_textBody) {
        return result;
    }
    for (auto& [name, value] : result) {
        if (name.compare(u"Content-Type"_s, Qt::CaseInsensitive) == 0) {
            if (!value.contains(u"charset"_s, Qt::CaseInsensitive)) {
                value += u"; charset=utf-8"_s;
            }
            return result;
        }
    }
    result.append({u"Content-Type"_s, u"text/plain; charset=utf-8"_s});
    return result;
}

QString ApiRequest::toString() const {
    return TextMap()
        .text(u"method", m_method)
        .text(u"path", m_path)
        .text(u"query", queryText(m_query))
        .text(u"backend", m_backendText)
        .toString();
}

} // namespace quirevo
