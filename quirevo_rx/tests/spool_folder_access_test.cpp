// The spool watcher with documents that a print queue wrote as another user: what the desktop
// user may read and delete is uploaded, anything else is left alone with one clear log line.
#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "app_scope.h"
#include "app_settings.h"
#include "blocs/camera_bloc.h"
#include "blocs/locale_bloc.h"
#include "blocs/theme_bloc.h"
#include "case_name.h"
#include "drain_events.h"
#include "fake_clock.h"
#include "fake_db_store.h"
#include "intake/spool_watcher.h"
#include "log_capture.h"
#include "platform/plugin_registry.h"
#include "routing_backend.h"
#include "test_app_scope.h"
#include "upload/upload_bloc.h"

namespace quirevo {
namespace {

using namespace Qt::StringLiterals;
using test::PrintTo;

constexpr uid_t kNobody = 65534;

// Root reads and deletes anything; the desktop user does not. While it lives, this process acts
// as an unprivileged user that keeps root's group, so that group rights decide as they do for a
// desktop user in the spool folder's group.
class ActAsDesktopUser {
public:
    ActAsDesktopUser()
        : m_switched(::seteuid(kNobody) == 0) {}
    ~ActAsDesktopUser() {
        if (m_switched) {
            EXPECT_EQ(::seteuid(0), 0);
        }
    }
    ActAsDesktopUser(const ActAsDesktopUser&) = delete;
    ActAsDesktopUser& operator=(const ActAsDesktopUser&) = delete;

    bool switched() const { return m_switched; }

private:
    bool m_switched;
};

struct AccessCase {
    const char* name;
    mode_t folderMode;
    mode_t pdfMode;
    mode_t optionsMode;
    bool uploaded;
    QString logLine; // the warning when it is left alone
    uid_t owner = 0; // of the files
};

// A spool watcher and what it needs, on a spool folder in a temporary folder.
class SpoolWatcherFixture : public testing::Test, public test::TestAppScope {
protected:
    SpoolWatcherFixture() {
        backend.on(u"POST"_s, u"/jobs/queue"_s, 202, "\"uid-1\"");
        backend.on(u"GET"_s, u"/jobs/queue"_s, 200, "[]");
        uploads->onStart(u"token"_s);
        ::chmod(QFile::encodeName(dir.path()).constData(), 0755);
    }

    // Writes a file as the print queue does: owned by it (root here), with the given mode.
    QString spooled(const QString& name, const QByteArray& bytes, mode_t mode) {
        const QString path = QDir(folder).filePath(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        file.close();
        EXPECT_EQ(::chmod(QFile::encodeName(path).constData(), mode), 0);
        return path;
    }

    QTemporaryDir dir;
    QString folder = dir.filePath(u"spool"_s);
    test::RoutingBackend backend;
    UnitPtr<UploadBloc> uploads = makeUnit<UploadBloc>(backend);
};

class SpoolFolderAccess : public SpoolWatcherFixture, public testing::WithParamInterface<AccessCase> {};

TEST_P(SpoolFolderAccess, TakesWhatItMayReadAndDeleteAndLeavesTheRestAloneOnce) {
    if (::geteuid() != 0) {
        GTEST_SKIP() << "needs root to write files as the print queue and read them as another user";
    }
    const AccessCase& c = GetParam();
    ASSERT_TRUE(QDir().mkdir(folder));
    const QString pdf = spooled(u"job-1-a.pdf"_s, "%PDF-1.4 gedruckt", c.pdfMode);
    const QString options =
        spooled(u"job-1-a.pdf.options"_s, R"({"filename":"Bericht","copies":2,"duplex":1,"color":false,"a3":false})",
                c.optionsMode);
    for (const QString& file : {pdf, options}) {
        ASSERT_EQ(::chown(QFile::encodeName(file).constData(), c.owner, static_cast<gid_t>(-1)), 0);
    }
    ASSERT_EQ(::chmod(QFile::encodeName(folder).constData(), c.folderMode), 0);

    test::LogCapture log;
    ActAsDesktopUser desktopUser;
    ASSERT_TRUE(desktopUser.switched());
    SpoolWatcher watcher(scope, *uploads, folder);
    QSignalSpy ended(&watcher, &SpoolWatcher::uploadEnded);
    ASSERT_TRUE(watcher.start());

    if (c.uploaded) {
        ASSERT_TRUE(QTest::qWaitFor(
            [&] {
                clock.advance(SpoolWatcher::kSettleTime);
                return !ended.isEmpty();
            },
            10000));
        EXPECT_TRUE(ended.first().at(1).toBool());
        EXPECT_EQ(backend.count(u"POST /jobs/queue?filename=Bericht&a3=false&color=false&duplex=1&copies=2"_s), 1)
            << backend.calls().join(u'\n').toStdString();
        EXPECT_FALSE(QFile::exists(pdf));
        EXPECT_FALSE(QFile::exists(options));
        EXPECT_TRUE(log.messages(u"SpoolWatcher"_s).isEmpty()) << log.lines().join(u'\n').toStdString();
        return;
    }
    const auto warned = [&] { return log.messages(u"SpoolWatcher"_s).filter(c.logLine).size(); };
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            clock.advance(SpoolWatcher::kSettleTime);
            return warned() > 0;
        },
        10000))
        << log.lines().join(u'\n').toStdString();
    // Nothing tries again on its own: no busy loop, no second line, no upload.
    for (int i = 0; i < 4; ++i) {
        clock.advance(SpoolWatcher::kLongestRetry);
        test::drainEvents();
    }
    EXPECT_EQ(warned(), 1) << log.lines().join(u'\n').toStdString();
    EXPECT_EQ(clock.pendingCalls(), 0u);
    EXPECT_EQ(backend.count(u"POST /jobs/queue?filename=Bericht&a3=false&color=false&duplex=1&copies=2"_s), 0);
    EXPECT_TRUE(ended.isEmpty());
    EXPECT_TRUE(QFile::exists(pdf));
    EXPECT_TRUE(QFile::exists(options));
}

// The folder and its files belong to root (the print queue's user of an older set-up, which wrote
// every user's jobs as its own) and its group, which the desktop user shares. Readable or not,
// such a job may be another user's: it is never uploaded.
INSTANTIATE_TEST_SUITE_P(
    All, SpoolFolderAccess,
    testing::Values(
        AccessCase{"TheUsersOwnDocument", 02770, 0640, 0640, true, QString(), kNobody},
        AccessCase{"ReadableThroughTheGroupButAnotherUsers", 02770, 0640, 0640, false,
                   u"belongs to another user, so it is not uploaded"_s},
        AccessCase{"DocumentNotReadable", 02770, 0600, 0640, false,
                   u"(no read permission (owner root, group root, mode 0600)), so it is not uploaded"_s},
        AccessCase{"OptionsNotReadable", 02770, 0640, 0600, false, u"belongs to another user, so it is not uploaded"_s},
        AccessCase{"FolderNotWritable", 02750, 0640, 0640, false,
                   u"after its upload (no write permission on the folder "_s},
        AccessCase{
            "OnlyOwnersMayDelete", 01777, 0644, 0644, false,
            u"after its upload (the folder lets only a file's owner delete it, and the file belongs to root)"_s}),
    test::CaseName());

// What another user put in the place of the folder of refused documents, in a spool folder that
// everybody may write into (`--spool-dir` of mode 1777).
enum class InPlace { Nothing, LinkToAFolderOfTheirs, FolderOfTheirs };

struct RefusedFolderCase {
    const char* name;
    InPlace inPlace;
    bool movedAside;
};

class RefusedFolderInASharedSpool : public SpoolWatcherFixture,
                                    public testing::WithParamInterface<RefusedFolderCase> {};

// A document the service refuses for good goes only into a folder of the user's own: never
// through another user's link, nor into another user's folder.
TEST_P(RefusedFolderInASharedSpool, TakesOnlyAFolderOfTheUsersOwn) {
    const RefusedFolderCase& c = GetParam();
    if (c.inPlace == InPlace::FolderOfTheirs && ::geteuid() != 0) {
        GTEST_SKIP() << "needs root to make a folder of another user";
    }
    backend.on(u"POST"_s, u"/jobs/queue"_s, 415, "{}");
    ASSERT_TRUE(QDir().mkdir(folder));
    ASSERT_EQ(::chmod(QFile::encodeName(folder).constData(), 01777), 0);
    const QString pdf = spooled(u"job-2-b.pdf"_s, "%PDF-1.4 abgelehnt", 0600);
    const QString options = spooled(u"job-2-b.pdf.options"_s, R"({"filename":"Plakat"})", 0600);
    const QString theirs = dir.filePath(u"theirs"_s);
    ASSERT_TRUE(QDir().mkdir(theirs));
    ASSERT_EQ(::chmod(QFile::encodeName(theirs).constData(), 0777), 0);
    const QString refused = QDir(folder).filePath(u"abgelehnt"_s);
    switch (c.inPlace) {
    case InPlace::Nothing:
        break;
    case InPlace::LinkToAFolderOfTheirs:
        ASSERT_TRUE(QFile::link(theirs, refused));
        break;
    case InPlace::FolderOfTheirs:
        ASSERT_TRUE(QDir().mkdir(refused));
        ASSERT_EQ(::chmod(QFile::encodeName(refused).constData(), 0777), 0);
        ASSERT_EQ(::chown(QFile::encodeName(refused).constData(), kNobody, kNobody), 0);
        break;
    }
    if (::geteuid() == 0 && c.inPlace == InPlace::LinkToAFolderOfTheirs) {
        ASSERT_EQ(::lchown(QFile::encodeName(refused).constData(), kNobody, kNobody), 0);
        ASSERT_EQ(::chown(QFile::encodeName(theirs).constData(), kNobody, kNobody), 0);
    }

    test::LogCapture log;
    SpoolWatcher watcher(scope, *uploads, folder);
    QSignalSpy ended(&watcher, &SpoolWatcher::uploadEnded);
    ASSERT_TRUE(watcher.start());
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            clock.advance(SpoolWatcher::kSettleTime);
            return !ended.isEmpty();
        },
        10000));
    EXPECT_FALSE(ended.first().at(1).toBool());

    EXPECT_EQ(QFile::exists(pdf), !c.movedAside);
    EXPECT_EQ(QFile::exists(options), !c.movedAside) << "the options stay with the document";
    EXPECT_EQ(QDir(theirs).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), QStringList());
    const QStringList warnings = log.messages(u"SpoolWatcher"_s);
    if (c.movedAside) {
        EXPECT_TRUE(QFile::exists(refused + u"/job-2-b.pdf"_s));
        EXPECT_TRUE(QFile::exists(refused + u"/job-2-b.pdf.options"_s));
        const struct stat info = [&] {
            struct stat s {};
            ::lstat(QFile::encodeName(refused).constData(), &s);
            return s;
        }();
        EXPECT_TRUE(S_ISDIR(info.st_mode));
        EXPECT_EQ(info.st_mode & 07777, 0700u) << "nobody else looks into it";
    } else {
        EXPECT_EQ(warnings.filter(u"is not a folder of this user's own"_s).size(), 1)
            << warnings.join(u'\n').toStdString();
        EXPECT_EQ(warnings.filter(u"it stays until the next start"_s).size(), 1);
    }
}

INSTANTIATE_TEST_SUITE_P(All, RefusedFolderInASharedSpool,
                         testing::Values(RefusedFolderCase{"MadeWhenMissing", InPlace::Nothing, true},
                                         RefusedFolderCase{"LinkToAFolderOfAnother", InPlace::LinkToAFolderOfTheirs,
                                                           false},
                                         RefusedFolderCase{"FolderOfAnother", InPlace::FolderOfTheirs, false}),
                         test::CaseName());

} // namespace
} // namespace quirevo
