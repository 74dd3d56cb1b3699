#pragma once

#include <QByteArray>
#include <QString>
#include <memory>
#include <optional>

class QFile;

namespace quirevo {

// A regular file opened once, without following a symbolic link at its last step. Whatever is
// decided about it (kind, size, owner) is read from the open file, and the same open file is
// then read, so a file swapped in under its name after the check is never the one read.
class RegularFile {
public:
    enum class Links { refuse, follow };

    // nullopt when `path` is a link (unless `links` follows them), not a regular file, or cannot
    // be opened for reading.
    static std::optional<RegularFile> open(const QString& path, Links links = Links::refuse);

    RegularFile(RegularFile&&) noexcept;
    RegularFile& operator=(RegularFile&&) noexcept;
    ~RegularFile();

    const QString& path() const { return m_path; }
    qint64 size() const { return m_size; }
    // The owner's user id; -1 where the system has none.
    qint64 ownerId() const { return m_owner; }
    // True while `path` still names this very file (not one put in its place since).
    bool isStillAt(const QString& path) const;

    // All its bytes; nullopt when it holds more than `maxSize` or reading fails. Reads only what
    // the file holds: the limit is a bound, not an allocation.
    std::optional<QByteArray> readAll(qint64 maxSize);

private:
    RegularFile();

    QString m_path;
    std::unique_ptr<QFile> m_file;
    qint64 m_size = 0;
    qint64 m_owner = -1;
    quint64 m_device = 0;
    quint64 m_inode = 0;
};

// The bytes of the regular file at `path`, read without following a symbolic link at its last
// step; nullopt when it is a link, not a regular file, unreadable, or larger than `maxSize`.
std::optional<QByteArray> readRegularFile(const QString& path, qint64 maxSize);

} // namespace quirevo
