#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <csignal>

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include "write_new_file.h"

namespace quirevo {
namespace {

using namespace Qt::StringLiterals;

// Files may grow to `bytes` only while it lives, as on a disk that fills up: a write past it fails.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes) {
        std::signal(SIGXFSZ, SIG_IGN); // the write fails with EFBIG instead of ending the test
        getrlimit(RLIMIT_FSIZE, &m_before);
        const rlimit limited{bytes, m_before.rlim_max};
        setrlimit(RLIMIT_FSIZE, &limited);
    }
    ~FileSizeLimit() { setrlimit(RLIMIT_FSIZE, &m_before); }

private:
    rlimit m_before{};
};

mode_t modeOf(const QString& path) {
    struct stat info {};
    return ::lstat(QFile::encodeName(path).constData(), &info) == 0 ? info.st_mode & 07777 : 0;
}

TEST(WriteNewFile, WritesTheBytesUnderAFreeName) {
    QTemporaryDir dir;
    QFile taken(QDir(dir.path()).filePath(u"Journal.pdf"_s));
    ASSERT_TRUE(taken.open(QIODevice::WriteOnly));
    taken.close();
    const auto path = writeNewFile(dir.path(), u"Journal.pdf"_s, "%PDF-1.4 neu");
    ASSERT_TRUE(path.has_value());
    EXPECT_EQ(QFileInfo(*path).fileName(), u"Journal (2).pdf"_s);
    QFile written(*path);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    EXPECT_EQ(written.readAll(), "%PDF-1.4 neu");
}

// A saved document is the user's like any other program's, readable as their umask says; one
// only passed on to another program is theirs alone, whatever the umask.
TEST(WriteNewFile, ASavedFileFollowsTheUmaskAndAPassedOnOneIsTheOwnersAlone) {
    QTemporaryDir dir;
    const mode_t before = ::umask(0);
    const auto saved = writeNewFile(dir.path(), u"Gespeichert.pdf"_s, "%PDF-1.4", FileAccess::ByUmask);
    const auto passedOn = writeNewFile(dir.path(), u"Geteilt.pdf"_s, "%PDF-1.4", FileAccess::OwnerOnly);
    ::umask(077);
    const auto savedPrivately = writeNewFile(dir.path(), u"Privat.pdf"_s, "%PDF-1.4");
    ::umask(before);
    ASSERT_TRUE(saved && passedOn && savedPrivately);
    EXPECT_EQ(modeOf(*saved), 0666u);
    EXPECT_EQ(modeOf(*passedOn), 0600u);
    EXPECT_EQ(modeOf(*savedPrivately), 0600u);
}

TEST(WriteNewFile, AFullDiskLeavesNoFileBehind) {
    QTemporaryDir dir;
    const QByteArray document(8 * 1024, 'x'); // within QFile's buffer: the disk says no at the flush
    std::optional<QString> path;
    {
        const FileSizeLimit full(1024);
        path = writeNewFile(dir.path(), u"Journal.pdf"_s, document);
    }
    EXPECT_FALSE(path.has_value()) << "a cut-off file is no success";
    EXPECT_TRUE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).isEmpty()) << "not even an empty one";
}

} // namespace
} // namespace quirevo
