/*
 * Splits a queue's device URI into a folder and a size limit, and refuses the whole address when
 * one part does not fit. The query is judged before the path, so a limit also works with the
 * default folder.
 */
#include "device_uri.h"

#include <QDir>
#include <QUrl>
#include <QUrlQuery>
#include <algorithm>

namespace quirevo::spool {

using namespace Qt::StringLiterals;

namespace {

// A limit from a lpadmin command line: whole MiB, up to 1 TiB.
constexpr qint64 kMaxMiB = 1024 * 1024;

std::optional<qint64> maxDocumentSize(const QUrl& url) {
    if (!url.hasQuery()) {
        return kDefaultMaxDocumentSize;
    }
    const QList<std::pair<QString, QString>> items = QUrlQuery(url).queryItems(QUrl::FullyDecoded);
    // Exactly one item is accepted, so a repeated max-mib is refused instead of one of the two
    // winning.
    if (items.size() != 1 || items[0].first != u"max-mib"_s) {
        return std::nullopt;
    }
    const QString& value = items[0].second;
    bool ok = false;
    const qint64 mib = value.toLongLong(&ok);
    // toLongLong also takes a sign, so "+5" would pass without this test. An empty value passes
    // here but fails on ok.
    const bool digitsOnly = std::all_of(value.cbegin(), value.cend(), [](QChar c) { return c.isDigit(); });
    if (!ok || !digitsOnly || mib < 1 || mib > kMaxMiB) {
        return std::nullopt;
    }
    // Cannot overflow: the largest limit, 1048576 MiB, gives 2^40 bytes.
    return mib * kMiB;
}

} // namespace

std::optional<DeviceAddress> parseDeviceUri(const QString& uri) {
    const QUrl url(uri, QUrl::StrictMode);
    if (!url.isValid() || url.scheme() != QLatin1StringView(kScheme) || !url.host().isEmpty() || url.hasFragment()) {
        return std::nullopt;
    }
    const std::optional<qint64> maxSize = maxDocumentSize(url);
    if (!maxSize) {
        return std::nullopt;
    }
    const QString path = url.path(QUrl::FullyDecoded);
    if (path.isEmpty()) {
        return DeviceAddress{QString::fromLatin1(kDefaultFolder), *maxSize};
    }
    // A zero character would end the path early once it is handed to the system as a C string.
    if (!path.startsWith(u'/') || path.contains(QChar(0))) {
        return std::nullopt;
    }
    // Resolves ".." and drops a trailing slash by text alone: "/var/spool/../tmp/x" becomes
    // "/var/tmp/x".
    return DeviceAddress{QDir::cleanPath(path), *maxSize};
}

} // namespace quirevo::spool
