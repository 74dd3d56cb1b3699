#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <cstdlib>

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "case_name.h"
#include "shared_documents.h"

namespace quirevo {
namespace {

using test::PrintTo;

using namespace Qt::StringLiterals;

constexpr uid_t kNobody = 65534;

mode_t modeOf(const QString& path) {
    struct stat info {};
    return ::lstat(QFile::encodeName(path).constData(), &info) == 0 ? info.st_mode & 07777 : 0;
}

void put(const QString& path) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
    file.write("%PDF-1.4");
}

// A run folder whose program has ended: its lock file stays, held by nobody.
void leaveEndedRun(const QString& folder) {
    ASSERT_TRUE(QDir().mkpath(folder));
    put(folder + u"/DOC_alt.pdf"_s);
    put(folder + u"/.lock"_s);
}

// What a running program holds on its folder while it runs.
class HeldLock {
public:
    explicit HeldLock(const QString& folder)
        : m_fd(::open(QFile::encodeName(folder + u"/.lock"_s).constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600)) {}
    ~HeldLock() { ::close(m_fd); }
    bool take() const { return m_fd >= 0 && ::flock(m_fd, LOCK_EX | LOCK_NB) == 0; }

private:
    int m_fd;
};

class SharedDocumentsTest : public testing::Test {
protected:
    QString base() const { return m_dir.filePath(u"tmp"_s); }

    QTemporaryDir m_dir;
};

TEST_F(SharedDocumentsTest, ThisRunsFolderIsTheUsersAloneAndStaysTheSame) {
    const std::optional<QString> folder = sharedDocumentsFolder(base());
    ASSERT_TRUE(folder);
    EXPECT_EQ(QFileInfo(*folder).absolutePath(), base());
    EXPECT_TRUE(QFileInfo(*folder).fileName().startsWith(u"run-"_s));
    EXPECT_EQ(modeOf(base()), 0700u);
    EXPECT_EQ(modeOf(*folder), 0700u);
    EXPECT_EQ(sharedDocumentsFolder(base() + u"/"_s), folder);
}

enum class Unsafe { LinkToOwnFolder, File, AnotherUsersFolder, InAFolderOthersMayChange };

struct UnsafeCase {
    const char* name;
    Unsafe setup;
    bool needsRoot = false;
};

class SharedDocumentsUnsafeBase : public SharedDocumentsTest, public testing::WithParamInterface<UnsafeCase> {};

// Another user who can put a link or a folder of theirs in the place would read what is shared.
TEST_P(SharedDocumentsUnsafeBase, IsRefused) {
    if (GetParam().needsRoot && ::geteuid() != 0) {
        GTEST_SKIP() << "needs root";
    }
    QString place = base();
    const QString elsewhere = m_dir.filePath(u"elsewhere"_s);
    ASSERT_TRUE(QDir().mkdir(elsewhere));
    switch (GetParam().setup) {
    case Unsafe::LinkToOwnFolder:
        ASSERT_TRUE(QFile::link(elsewhere, base()));
        break;
    case Unsafe::File:
        put(base());
        break;
    case Unsafe::AnotherUsersFolder:
        ASSERT_EQ(::mkdir(QFile::encodeName(base()).constData(), 0700), 0);
        ASSERT_EQ(::chown(QFile::encodeName(base()).constData(), kNobody, kNobody), 0);
        break;
    case Unsafe::InAFolderOthersMayChange:
        ASSERT_EQ(::chmod(QFile::encodeName(elsewhere).constData(), 0777), 0);
        place = elsewhere + u"/tmp"_s;
        break;
    }
    EXPECT_EQ(sharedDocumentsFolder(place), std::nullopt);
    EXPECT_EQ(QDir(elsewhere).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden), QStringList());
}

INSTANTIATE_TEST_SUITE_P(Cases, SharedDocumentsUnsafeBase,
                         testing::Values(UnsafeCase{"LinkToOwnFolder", Unsafe::LinkToOwnFolder},
                                         UnsafeCase{"File", Unsafe::File},
                                         UnsafeCase{"AnotherUsersFolder", Unsafe::AnotherUsersFolder, true},
                                         UnsafeCase{"InAFolderOthersMayChange", Unsafe::InAFolderOthersMayChange}),
                         test::CaseName());

TEST_F(SharedDocumentsTest, AnOwnFolderOpenedToOthersIsClosedAgain) {
    ASSERT_EQ(::mkdir(QFile::encodeName(base()).constData(), 0755), 0);
    ASSERT_EQ(::chmod(QFile::encodeName(base()).constData(), 0755), 0);
    EXPECT_TRUE(sharedDocumentsFolder(base()));
    EXPECT_EQ(modeOf(base()), 0700u);
}

// What a crashed run left goes at the next start; what running programs share stays, and nothing
// is followed out of the folder.
TEST_F(SharedDocumentsTest, TheStartRemovesWhatEndedRunsLeftAndNothingElse) {
    const std::optional<QString> ours = sharedDocumentsFolder(base());
    ASSERT_TRUE(ours);
    put(*ours + u"/DOC_jetzt.pdf"_s);
    leaveEndedRun(base() + u"/run-ended1"_s);
    ASSERT_TRUE(QDir().mkpath(base() + u"/run-unlocked"_s)); // ended before it could take its lock
    // Another program running now.
    ASSERT_TRUE(QDir().mkpath(base() + u"/run-running"_s));
    const HeldLock running(base() + u"/run-running"_s);
    ASSERT_TRUE(running.take());
    put(base() + u"/run-running/DOC_offen.pdf"_s);
    // Not the program's: a link out of the folder and a folder of another name.
    const QString outside = m_dir.filePath(u"outside"_s);
    ASSERT_TRUE(QDir().mkpath(outside));
    put(outside + u"/behalten.pdf"_s);
    ASSERT_TRUE(QFile::link(outside, base() + u"/run-link"_s));
    ASSERT_TRUE(QDir().mkpath(base() + u"/andere"_s));

    removeEndedRunsSharedDocuments(base());

    QStringList left = QDir(base()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System);
    left.sort();
    QStringList expected{QFileInfo(*ours).fileName(), u"andere"_s, u"run-link"_s, u"run-running"_s};
    expected.sort();
    EXPECT_EQ(left, expected);
    EXPECT_TRUE(QFile::exists(*ours + u"/DOC_jetzt.pdf"_s));
    EXPECT_TRUE(QFile::exists(base() + u"/run-running/DOC_offen.pdf"_s));
    EXPECT_TRUE(QFile::exists(outside + u"/behalten.pdf"_s));
}

TEST_F(SharedDocumentsTest, ABaseThatIsALinkIsNotCleanedThrough) {
    const QString elsewhere = m_dir.filePath(u"elsewhere"_s);
    leaveEndedRun(elsewhere + u"/run-ended1"_s);
    ASSERT_TRUE(QFile::link(elsewhere, base()));
    removeEndedRunsSharedDocuments(base());
    EXPECT_TRUE(QFile::exists(elsewhere + u"/run-ended1/DOC_alt.pdf"_s));
}

// A run that ends takes its folder with it.
TEST_F(SharedDocumentsTest, ARunsFolderGoesWithTheRun) {
    int channel[2];
    ASSERT_EQ(::pipe(channel), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ::close(channel[0]);
        const std::optional<QString> folder = sharedDocumentsFolder(base());
        const QByteArray path = folder ? QFile::encodeName(*folder) : QByteArray();
        const bool written = folder && ::write(channel[1], path.constData(), size_t(path.size())) == path.size();
        ::close(channel[1]);
        std::exit(written ? 0 : 1); // the ordinary end of a program, with its cleaning up
    }
    ::close(channel[1]);
    QByteArray path;
    char buffer[512];
    for (ssize_t n; (n = ::read(channel[0], buffer, sizeof buffer)) > 0;) {
        path.append(buffer, n);
    }
    ::close(channel[0]);
    int status = -1;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    ASSERT_FALSE(path.isEmpty());
    EXPECT_TRUE(QFileInfo(QFile::decodeName(path)).absolutePath() == base());
    EXPECT_FALSE(QFileInfo::exists(QFile::decodeName(path)));
}

} // namespace
} // namespace quirevo
