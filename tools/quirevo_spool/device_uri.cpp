#include "device_uri.h"

#include <QDir>
#include <QUrl>

namespace quirevo::spool {

using namespace Qt::StringLiterals;

std::optional<QString> spoolFolderFromUri(const QString& uri) {
    const QUrl url(uri, QUrl::StrictMode);
    if (!url.isValid() || url.scheme() != QLatin1StringView(kScheme) || !url.host().isEmpty() || url.hasQuery() ||
        url.hasFragment()) {
        return std::nullopt;
    }
    const QString path = url.path(QUrl::FullyDecoded);
    if (path.isEmpty()) {
        return QString::fromLatin1(kDefaultFolder);
    }
    if (!path.startsWith(u'/') || path.contains(QChar(0))) {
        return std::nullopt;
    }
    return QDir::cleanPath(path);
}

} // namespace quirevo::spool
