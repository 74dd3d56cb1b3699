#include "write_new_file.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFutureWatcher>

#include <QtConcurrent/QtConcurrentRun>

namespace quirevo {

using namespace Qt::StringLiterals;

namespace {

constexpr int kMaxNumber = 9999;

// "brief.pdf" with 2 becomes "brief (2).pdf". A leading dot doesn't start an ending, so ".profile"
// becomes ".profile (2)".
QString numbered(const QString& fileName, int number) {
    if (number == 1) {
        return fileName;
    }
    const qsizetype dot = fileName.lastIndexOf(u'.');
    const qsizetype at = dot > 0 ? dot : fileName.size();
    return fileName.left(at) + u" (%1)"_s.arg(number) + fileName.mid(at);
}

// exists() follows links and is false for a dangling one, which still occupies the name.
bool taken(const QString& path) {
    const QFileInfo info(path);
    return info.exists() || info.isSymLink();
}

} // namespace

std::optional<QString> writeNewFile(const QString& folder, const QString& fileName, const QByteArray& bytes,
                                    FileAccess access) {
    const QDir dir(folder);
    constexpr QIODevice::OpenMode kNew = QIODevice::WriteOnly | QIODevice::NewOnly;
    for (int number = 1; number <= kMaxNumber; ++number) {
        const QString path = dir.filePath(numbered(fileName, number));
        QFile file(path);
        // NewOnly fails on any existing entry, a link included, so nothing is replaced or followed.
        // The owner-only mode is the file's from its creation on, never a moment wider.
        const bool opened = access == FileAccess::OwnerOnly
                                ? file.open(kNew, QFileDevice::ReadOwner | QFileDevice::WriteOwner)
                                : file.open(kNew);
        if (!opened) {
            if (taken(path)) {
                continue;
            }
            return std::nullopt;
        }
        const bool written = file.write(bytes) == bytes.size() && file.flush();
        file.close();
        if (!written || file.error() != QFileDevice::NoError) {
            // A full disk fails the close as well, and QFile::remove() then keeps the file: what
            // is left of it goes by its name.
            QFile::remove(path);
            return std::nullopt;
        }
        return path;
    }
    return std::nullopt;
}

void writeNewFileInBackground(QObject* context, const QString& folder, const QString& fileName, const QByteArray& bytes,
                              FileAccess access, std::function<void(const std::optional<QString>&)> done) {
    auto* writing = new QFutureWatcher<std::optional<QString>>(context);
    QObject::connect(writing, &QFutureWatcherBase::finished, context, [writing, done = std::move(done)] {
        writing->deleteLater();
        done(writing->result());
    });
    writing->setFuture(
        QtConcurrent::run([folder, fileName, bytes, access] { return writeNewFile(folder, fileName, bytes, access); }));
}

} // namespace quirevo
