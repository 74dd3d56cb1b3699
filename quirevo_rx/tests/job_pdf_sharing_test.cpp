#include <QAbstractButton>
#include <QClipboard>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMainWindow>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "app_scope.h"
#include "app_settings.h"
#include "blocs/camera_bloc.h"
#include "blocs/locale_bloc.h"
#include "blocs/theme_bloc.h"
#include "case_name.h"
#include "eventually.h"
#include "fake_backend.h"
#include "fake_clock.h"
#include "fake_db_store.h"
#include "fake_file_opener.h"
#include "fake_path_provider.h"
#include "fake_share_sheet.h"
#include "fake_storage_permission.h"
#include "job_pdf_names.h"
#include "pages/job_pdf_sharing.h"
#include "pdf_download/pdf_bloc.h"
#include "platform/plugin_registry.h"
#include "run_task.h"
#include "snack_bar_log.h"

namespace quirevo {
namespace {

using test::PrintTo;

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

const QString kLoading = u"Lade PDF..."_s;
const QString kFailed = u"Fehler beim Download der PDF"_s;

// An absent filename stays distinct from an empty one; the name tests use both.
Job jobNamed(qint64 id, std::optional<QString> filename) {
    Job job;
    job.id = id;
    job.timestamp = 1700000000;
    job.info = JobInfo{.filename = std::move(filename)};
    return job;
}

// Returns a marker instead of failing, so a file that was never written shows up as a readable
// mismatch in the comparison.
QByteArray contentOf(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

mode_t modeOf(const QString& path) {
    struct stat info {};
    return ::lstat(QFile::encodeName(path).constData(), &info) == 0 ? info.st_mode & 07777 : 0;
}

QString savedMessage(const QString& folder) {
    return u"PDF unter \""_s + folder + u"\" gespeichert"_s;
}

class JobPdfSharingTest : public ::testing::Test {
protected:
    JobPdfSharingTest() {
        auto pathPlugin = std::make_unique<test::FakePathProvider>();
        // Each raw pointer is taken before its plugin is moved into the registry. The registry
        // owns the plugins, and the tests use these pointers to set them up and read them.
        paths = pathPlugin.get();
        auto openerPlugin = std::make_unique<test::FakeFileOpener>();
        opener = openerPlugin.get();
        auto sheetPlugin = std::make_unique<test::FakeShareSheet>();
        sheet = sheetPlugin.get();
        plugins.add(u"PathProviderPlugin"_s, std::move(pathPlugin));
        plugins.add(u"ShareSheetPlugin"_s, std::move(sheetPlugin));
        plugins.add(u"FileOpenerPlugin"_s, std::move(openerPlugin));
        // Comes before any request, as every test expects the bloc to be ready for onGetPdf.
        pdf->onStart(u"dG9r"_s);
        // The window takes ownership of screen here, so the fixture never deletes it.
        window.setCentralWidget(screen);
        window.resize(600, 700);
        window.show();
        window.activateWindow();
        // The tests click and type into widgets of this window, and key events depend on an active
        // window and focus.
        EXPECT_TRUE(QTest::qWaitForWindowActive(&window));
    }

    QString documents() const { return paths->documentsDirectory(); }
    QStringList filesIn(const QString& folder) const { return QDir(folder).entryList(QDir::Files, QDir::Name); }

    // Runs the task to its end, but the file and the last message may still come afterwards. Tests
    // therefore wait with becomes or eventually instead of checking at once.
    void download(const Job& job) { test::runTask(onPdfDownload(screen, app, *pdf, job)); }

    test::FakeBackend backend;
    test::FakeClock clock;
    test::FakeDBStore store;
    AppSettings settings;
    PluginRegistry plugins;
    test::FakePathProvider* paths = nullptr;
    test::FakeFileOpener* opener = nullptr;
    test::FakeShareSheet* sheet = nullptr;
    UnitPtr<PdfBloc> pdf = makeUnit<PdfBloc>(backend);
    UnitPtr<ThemeBloc> theme = makeUnit<ThemeBloc>(store);
    UnitPtr<CameraBloc> camera = makeUnit<CameraBloc>(store);
    UnitPtr<LocaleBloc> locale = makeUnit<LocaleBloc>(QStringList{u"de"_s});
    // Built from the members above it, so it has to stay below them. Tests change app.platform
    // after construction to pick another platform's behaviour.
    AppScope app{settings, TargetPlatform::Linux, plugins, DBStoreProvider(store), *theme, *camera, *locale, clock};
    QMainWindow window;
    QWidget* screen = new QWidget;
    // Follows window, because the log is attached to it and must be gone before the window is
    // destroyed.
    test::SnackBarLog messages{window};
};

struct NameCase {
    const char* name;
    std::optional<QString> filename;
    const char16_t* saved;
};

class SavedPdfFileName : public ::testing::TestWithParam<NameCase> {};

TEST_P(SavedPdfFileName, IsABareNameEndingInPdf) {
    const NameCase& c = GetParam();
    // Job id 42 appears in the result only where the filename leaves nothing to use.
    EXPECT_EQ(savedPdfFileName(jobNamed(42, c.filename)), QString::fromUtf16(c.saved));
}

// The cases fix these rules: keep what follows the last slash or backslash, drop control
// characters and direction marks, add .pdf unless the name already ends in it, and fall back to
// the job id. So "a/b\c.pdf" gives "c.pdf", "notes.txt" gives "notes.txt.pdf", and "a/.." gives
// "42.pdf" since ".." is no file name.
INSTANTIATE_TEST_SUITE_P(
    Cases, SavedPdfFileName,
    ::testing::Values(NameCase{"PlainName", u"report"_s, u"report.pdf"},
                      NameCase{"AlreadyPdf", u"scan.pdf"_s, u"scan.pdf"},
                      NameCase{"OtherEnding", u"notes.txt"_s, u"notes.txt.pdf"}, NameCase{"Empty", u""_s, u"42.pdf"},
                      NameCase{"Absent", std::nullopt, u"42.pdf"},
                      NameCase{"ClimbsOutOfTheFolder", u"../../etc/passwd"_s, u"passwd.pdf"},
                      NameCase{"MixedSeparators", u"a/b\\c.pdf"_s, u"c.pdf"},
                      NameCase{"AbsolutePath", u"/tmp/x.pdf"_s, u"x.pdf"},
                      NameCase{"ControlCharacters", u"re\nport\t\u0007.pdf"_s, u"report.pdf"},
                      NameCase{"DirectionMarkHidingTheEnding", u"invoice\u202Efdp.exe"_s, u"invoicefdp.exe.pdf"},
                      NameCase{"OnlyAFolder", u"docs/"_s, u"42.pdf"}, NameCase{"ParentFolder", u"a/.."_s, u"42.pdf"},
                      NameCase{"Umlauts", u"Übung für Jörg"_s, u"Übung für Jörg.pdf"}),
    test::CaseName());

TEST(SharedPdfFileName, IsTheTimeToTheMillisecond) {
    // 89 milliseconds must come out as 089; without the padding the name would read as 890.
    const QDateTime now(QDate(2026, 3, 4), QTime(5, 6, 7, 89));
    EXPECT_EQ(sharedPdfFileName(now), u"DOC_2026-03-04 05:06:07.089.pdf"_s);
}

struct FolderCase {
    const char* name;
    TargetPlatform platform;
    const char16_t* relative; // to the fake provider's root
};

class GetDownloadPath : public ::testing::TestWithParam<FolderCase> {};

TEST_P(GetDownloadPath, FollowsThePlatform) {
    const FolderCase& c = GetParam();
    test::FakePathProvider provider;
    // Compares the path as text, separators included; no folder has to exist for this.
    EXPECT_EQ(getDownloadPath(c.platform, provider), provider.root() + u'/' + QString::fromUtf16(c.relative));
}

// Linux takes the documents folder as it is, Windows adds the program's name to it, macOS adds it
// to downloads instead, and Android takes the first external folder.
INSTANTIATE_TEST_SUITE_P(Cases, GetDownloadPath,
                         ::testing::Values(FolderCase{"LinuxHasNoSuffix", TargetPlatform::Linux, u"documents"},
                                           FolderCase{"MacOs", TargetPlatform::MacOs, u"downloads/Quirevo"},
                                           FolderCase{"Windows", TargetPlatform::Windows, u"documents/Quirevo"},
                                           FolderCase{"AndroidFirstExternal", TargetPlatform::Android, u"external0"}),
                         test::CaseName());

TEST(GetDownloadPathWithoutStorage, IsEmptyWhenThePhoneReportsNoExternalFolder) {
    test::FakePathProvider provider;
    provider.setExternalStorageDirectories({});
    // The empty string stands for "no folder". The NoExternalStorage case further down shows that
    // a download then ends in the failure message.
    EXPECT_EQ(getDownloadPath(TargetPlatform::Android, provider), QString());
}

TEST_F(JobPdfSharingTest, SavesTheDocumentAndOffersToOpenIt) {
    backend.reply(200, "%PDF-report");
    download(jobNamed(5, u"report"_s));
    ASSERT_FALSE(messages.entries().isEmpty());
    EXPECT_EQ(messages.entries().first().text, kLoading);
    // The loading message gets a long time because it has to cover the whole download; the result
    // message that follows gets three seconds.
    EXPECT_EQ(messages.entries().first().duration, 30s);

    ASSERT_TRUE(test::becomes([&] { return messages.texts(); }, QStringList{kLoading, savedMessage(documents())}));
    const test::SnackBarLog::Entry& saved = messages.entries().last();
    EXPECT_EQ(saved.duration, 3s);
    EXPECT_EQ(saved.action, u"Öffnen"_s);
    EXPECT_EQ(filesIn(documents()), QStringList{u"report.pdf"_s});
    EXPECT_EQ(contentOf(documents() + u"/report.pdf"_s), "%PDF-report");
    // The job id ends up in the request path, which ties the saved file to job 5.
    EXPECT_EQ(backend.lastRequest().path(), u"/jobs/5/pdf"_s);

    // The opener must receive the full path of the file just written, not the folder named in the
    // message.
    QTest::mouseClick(saved.bar->actionButton(), Qt::LeftButton);
    EXPECT_EQ(opener->opened(), QStringList{documents() + u"/report.pdf"_s});
}

TEST_F(JobPdfSharingTest, SaysWhenNoProgramOpensTheSavedDocumentAndOffersItsPath) {
    opener->setSucceeds(false);
    backend.reply(200, "%PDF-report");
    download(jobNamed(5, u"report"_s));
    ASSERT_TRUE(test::becomes([&] { return messages.texts(); }, QStringList{kLoading, savedMessage(documents())}));
    QTest::mouseClick(messages.entries().last().bar->actionButton(), Qt::LeftButton);
    const QString path = documents() + u"/report.pdf"_s;
    ASSERT_TRUE(test::eventually([&] { return messages.entries().size() == 3; }));
    const test::SnackBarLog::Entry said = messages.entries().last();
    EXPECT_EQ(said.text, u"Kein Programm konnte die Datei %1 öffnen."_s.arg(path));
    EXPECT_EQ(said.action, u"Pfad kopieren"_s);
    QGuiApplication::clipboard()->clear();
    QTest::mouseClick(said.bar->actionButton(), Qt::LeftButton);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), path);
}

TEST_F(JobPdfSharingTest, NeverReplacesAFileAlreadyThere) {
    QDir().mkpath(documents());
    // Occupies the plain name and the first numbered one, so the search for a free name has to go
    // on to "report (3).pdf".
    for (const QString& name : {u"report.pdf"_s, u"report (2).pdf"_s}) {
        QFile old(documents() + u'/' + name);
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write("old");
    }
    backend.reply(200, "new");
    download(jobNamed(5, u"report"_s));
    ASSERT_TRUE(test::becomes([&] { return messages.texts().size(); }, 2));

    // Sorted by name, the numbered files come first because a space sorts before a dot.
    EXPECT_EQ(filesIn(documents()), (QStringList{u"report (2).pdf"_s, u"report (3).pdf"_s, u"report.pdf"_s}));
    EXPECT_EQ(contentOf(documents() + u"/report.pdf"_s), "old");
    EXPECT_EQ(contentOf(documents() + u"/report (3).pdf"_s), "new");
}

TEST_F(JobPdfSharingTest, SavingTwiceWritesTwiceWithOneMessageEach) {
    backend.reply(200, "first");
    backend.reply(200, "second");
    const Job job = jobNamed(5, u"report"_s);
    download(job);
    // The same job again, with the first save possibly still under way. Each call must take one
    // result: a listener that took both would give surplus files or messages.
    download(job);
    ASSERT_TRUE(test::settled(*pdf));
    ASSERT_TRUE(test::becomes([&] { return messages.texts().count(savedMessage(documents())); }, 2));
    // One more round of events, so that a surplus message could still arrive before the exact
    // count below.
    QTest::qWait(0);

    EXPECT_EQ(filesIn(documents()), (QStringList{u"report (2).pdf"_s, u"report.pdf"_s}));
    EXPECT_EQ(messages.texts().count(savedMessage(documents())), 2);
    EXPECT_EQ(backend.sent().size(), 2);
}

TEST_F(JobPdfSharingTest, AResultForAnotherJobSavesNothing) {
    backend.reply(200, "nine");
    // Takes the place after the queued reply: the request for job 9 gets "nine", and the one for
    // job 5 stays open until the test answers it.
    auto held = backend.hold();
    pdf->onGetPdf(9);
    download(jobNamed(5, u"report"_s));
    ASSERT_TRUE(test::eventually([&] { return held->isWaiting(); }));
    // The request for 5 is out but unanswered. Handling the pending events gives a wrong save of
    // job 9's document the chance to show before the folder is checked.
    QTest::qWait(0);
    EXPECT_TRUE(filesIn(documents()).isEmpty());
    EXPECT_EQ(messages.texts(), QStringList{kLoading});

    held->answer(200, "five");
    ASSERT_TRUE(test::becomes([&] { return filesIn(documents()); }, QStringList{u"report.pdf"_s}));
    EXPECT_EQ(contentOf(documents() + u"/report.pdf"_s), "five");
}

TEST_F(JobPdfSharingTest, TheListenerEndsOnceItsJobIsSaved) {
    backend.reply(200, "once");
    download(jobNamed(5, u"report"_s));
    ASSERT_TRUE(test::becomes([&] { return filesIn(documents()).size(); }, 1));

    backend.reply(200, "again");
    // Asks the bloc directly, without onPdfDownload, so no new listener exists. Had the first one
    // stayed, it would have written "report (2).pdf" and the folder would hold two files.
    pdf->onGetPdf(5);
    ASSERT_TRUE(test::settled(*pdf));
    QTest::qWait(0);
    EXPECT_EQ(filesIn(documents()).size(), 1) << "only a request of its own saves the job";
}

TEST_F(JobPdfSharingTest, FailedDownloadShowsTheMessageAndEndsTheListener) {
    backend.reply(404);
    download(jobNamed(5, u"report"_s));
    ASSERT_TRUE(test::becomes([&] { return messages.texts(); }, QStringList{kLoading, kFailed}));
    EXPECT_EQ(messages.entries().last().duration, 1s);

    backend.reply(200, "later");
    // The same job now succeeds, but its listener ended with the failure. Neither a file nor a
    // third message may appear.
    pdf->onGetPdf(5);
    ASSERT_TRUE(test::settled(*pdf));
    QTest::qWait(0);
    EXPECT_TRUE(filesIn(documents()).isEmpty());
    EXPECT_EQ(messages.texts(), (QStringList{kLoading, kFailed}));
}

struct UnusableFolderCase {
    const char* name;
    TargetPlatform platform;
    // Goes into setDocumentsDirectory, so it decides the folder on Linux and Windows; the Android
    // case fails through its missing external storage instead.
    const char16_t* documents; // relative to the provider's root; a file "file" exists there
    bool noExternalStorage;
};

class UnusableDownloadFolder : public JobPdfSharingTest, public ::testing::WithParamInterface<UnusableFolderCase> {};

TEST_P(UnusableDownloadFolder, ShowsTheFailureInsteadOfSilence) {
    const UnusableFolderCase& c = GetParam();
    // A plain file in the provider's root. Paths that use it as a folder cannot be created or
    // written to.
    QFile blocker(paths->root() + u"/file"_s);
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    app.platform = c.platform;
    paths->setDocumentsDirectory(paths->root() + u'/' + QString::fromUtf16(c.documents));
    if (c.noExternalStorage) {
        paths->setExternalStorageDirectories({});
    }
    // The download itself succeeds, so the failure message below can come only from the folder or
    // the writing.
    backend.reply(200, "%PDF");
    download(jobNamed(5, u"report"_s));
    ASSERT_TRUE(test::becomes([&] { return messages.texts(); }, QStringList{kLoading, kFailed}));
    EXPECT_EQ(messages.entries().last().duration, 1s);
}

// One case makes the target itself a file, one puts a file where its parent should be, one leaves
// the parent missing, which must not be created silently, and one has no folder at all. All four
// must end in the same message.
INSTANTIATE_TEST_SUITE_P(
    Cases, UnusableDownloadFolder,
    ::testing::Values(UnusableFolderCase{"FolderIsAFile", TargetPlatform::Linux, u"file", false},
                      UnusableFolderCase{"ParentIsAFile", TargetPlatform::Linux, u"file/documents", false},
                      UnusableFolderCase{"ParentMissing", TargetPlatform::Windows, u"missing/documents", false},
                      UnusableFolderCase{"NoExternalStorage", TargetPlatform::Android, u"documents", true}),
    test::CaseName());

TEST_F(JobPdfSharingTest, PhoneAsksForStorageAndSavesWhateverTheAnswer) {
    auto permissionPlugin = std::make_unique<test::FakeStoragePermission>();
    test::FakeStoragePermission* permission = permissionPlugin.get();
    // Added in this test alone. The Android download from the sheet further down saves without the
    // plugin, so its absence must not stop a save.
    plugins.add(u"StoragePermissionPlugin"_s, std::move(permissionPlugin));
    app.platform = TargetPlatform::Android;
    backend.reply(200, "%PDF");

    // The denial is reported on standard output, so the capture has to surround the download and
    // be read before anything else is checked.
    testing::internal::CaptureStdout();
    download(jobNamed(5, u"report"_s));
    const QString console = QString::fromStdString(testing::internal::GetCapturedStdout());

    EXPECT_EQ(permission->requests(), 1);
    EXPECT_TRUE(console.contains(u"storage permission denied\n"_s)) << console.toStdString();
    // The denied permission does not change the target: the file still goes to the first external
    // folder.
    const QString folder = paths->externalStorageDirectories().first();
    ASSERT_TRUE(test::becomes([&] { return filesIn(folder); }, QStringList{u"report.pdf"_s}));
    EXPECT_EQ(messages.texts().last(), savedMessage(folder));
}

struct ShareTextCase {
    const char* name;
    std::optional<QString> filename;
    const char16_t* text;
};

class OnShare : public JobPdfSharingTest, public ::testing::WithParamInterface<ShareTextCase> {};

TEST_P(OnShare, WritesATemporaryFileAndOpensTheSheet) {
    const ShareTextCase& c = GetParam();
    clock.setNow(QDateTime(QDate(2026, 3, 4), QTime(5, 6, 7, 89)));
    backend.reply(200, "%PDF-shared");
    onShare(screen, app, *pdf, jobNamed(5, c.filename));
    ASSERT_TRUE(test::becomes([&] { return sheet->requests().size(); }, qsizetype(1)));

    const ShareRequest& request = sheet->requests().first();
    ASSERT_EQ(request.paths.size(), 1);
    const QString file = request.paths.first();
    EXPECT_EQ(QFileInfo(file).fileName(), u"DOC_2026-03-04 05:06:07.089.pdf"_s);
    // In this run's folder inside the temporary folder, and only the user may read it.
    const QString folder = QFileInfo(file).absolutePath();
    EXPECT_EQ(QFileInfo(folder).absolutePath(), paths->temporaryDirectory());
    EXPECT_EQ(modeOf(file), 0600u);
    EXPECT_EQ(modeOf(folder), 0700u);
    EXPECT_EQ(modeOf(paths->temporaryDirectory()), 0700u);
    EXPECT_EQ(request.mimeTypes, QStringList{u"application/pdf"_s});
    EXPECT_EQ(request.subject, u"Quirevo Download"_s);
    EXPECT_EQ(request.text, QString::fromUtf16(c.text));
    EXPECT_EQ(contentOf(file), "%PDF-shared");
    EXPECT_TRUE(messages.entries().isEmpty());
}

// A named job shares its name with .pdf ensured, as when saving. UnnamedJob expects the temporary
// file's own name, not one made from the job id 5.
INSTANTIATE_TEST_SUITE_P(Cases, OnShare,
                         ::testing::Values(ShareTextCase{"NamedJob", u"report"_s, u"report.pdf"},
                                           ShareTextCase{"PdfJob", u"scan.pdf"_s, u"scan.pdf"},
                                           ShareTextCase{"UnnamedJob", u""_s, u"DOC_2026-03-04 05:06:07.089.pdf"}),
                         test::CaseName());

struct SheetEndCase {
    const char* name;
    bool shown;
    std::optional<ShareOutcome> outcome; // none: the sheet could not be shown
    bool kept;
};

class SharedFileLifetime : public JobPdfSharingTest, public ::testing::WithParamInterface<SheetEndCase> {};

// The shared copy is only on its way to another program: it goes once the sheet is done with it,
// unless another program may still read it.
TEST_P(SharedFileLifetime, GoesWhenTheSheetIsDoneWithIt) {
    const SheetEndCase& c = GetParam();
    sheet->setShows(c.shown);
    backend.reply(200, "%PDF-shared");
    onShare(screen, app, *pdf, jobNamed(5, u"report"_s));
    ASSERT_TRUE(test::becomes([&] { return sheet->requests().size(); }, qsizetype(1)));
    const ShareRequest request = sheet->requests().first();
    const QString file = request.paths.value(0);
    if (c.outcome) {
        ASSERT_TRUE(QFile::exists(file)) << "there while the sheet is open";
        ASSERT_TRUE(request.finished);
        request.finished(*c.outcome);
    }
    EXPECT_EQ(QFile::exists(file), c.kept);
}

INSTANTIATE_TEST_SUITE_P(Cases, SharedFileLifetime,
                         ::testing::Values(SheetEndCase{"ClosedWithoutAction", true, ShareOutcome::Dismissed, false},
                                           SheetEndCase{"HandedToAnotherProgram", true, ShareOutcome::HandedOn, true},
                                           SheetEndCase{"SheetNotShown", false, std::nullopt, false}),
                         test::CaseName());

TEST_F(JobPdfSharingTest, ShareIgnoresOtherJobsAndEndsSilentlyOnFailure) {
    backend.reply(200, "nine");
    pdf->onGetPdf(9);
    // Second in the queue, so it goes to job 5, after job 9 has taken the first reply.
    backend.reply(404);
    onShare(screen, app, *pdf, jobNamed(5, u"report"_s));
    ASSERT_TRUE(test::settled(*pdf));
    QTest::qWait(0);
    EXPECT_TRUE(sheet->requests().isEmpty());
    EXPECT_TRUE(messages.entries().isEmpty()) << "sharing shows no failure";

    backend.reply(200, "five");
    // The share ended with the 404, so a later success for the same job must not open the sheet.
    pdf->onGetPdf(5);
    ASSERT_TRUE(test::settled(*pdf));
    QTest::qWait(0);
    EXPECT_TRUE(sheet->requests().isEmpty()) << "a failed share does not wait for a later download";
}

class ShowShareTest : public JobPdfSharingTest {
protected:
    // Uses EXPECT because ASSERT needs a function returning void. The result is null when no sheet
    // appears, so callers check it before use.
    QDialog* openSheet() const {
        QDialog* found = nullptr;
        EXPECT_TRUE(test::eventually([&] {
            found = window.findChild<QDialog*>(u"bottomSheet"_s);
            return found && found->isVisible();
        }));
        return found;
    }
    static QStringList buttonsOf(QDialog* sheet) {
        QStringList labels;
        for (QAbstractButton* button : sheet->findChildren<QAbstractButton*>()) {
            // Checked along the way for each button: assistive technology must read out the same
            // label that is shown.
            EXPECT_EQ(button->accessibleName(), button->text());
            labels.append(button->text());
        }
        return labels;
    }
};

TEST_F(ShowShareTest, SheetOffersBothAndSharingKeepsItOpen) {
    app.platform = TargetPlatform::MacOs;
    backend.reply(200, "%PDF");
    // Started rather than run to its end, since the task waits for the sheet to close and the test
    // has to operate the sheet meanwhile.
    auto task = test::startTask(onShowShare(screen, app, *pdf, jobNamed(5, u"report"_s)));
    QDialog* bottom = openSheet();
    ASSERT_NE(bottom, nullptr);
    EXPECT_EQ(buttonsOf(bottom), (QStringList{u"Download"_s, u"Teilen"_s}));
    // The sheet sits at the lower edge of the window, with one pixel of tolerance.
    EXPECT_NEAR(bottom->geometry().bottom(), window.geometry().bottom(), 1);

    QTest::mouseClick(bottom->findChild<QAbstractButton*>(u"sheetShare"_s), Qt::LeftButton);
    ASSERT_TRUE(test::becomes([&] { return sheet->requests().size(); }, qsizetype(1)));
    EXPECT_TRUE(bottom->isVisible());
    // Sharing is not an answer that closes the sheet, so the task goes on waiting until Escape
    // ends it below.
    EXPECT_FALSE(task.done());

    QTest::keyClick(bottom, Qt::Key_Escape);
    ASSERT_TRUE(task.waitDone());
}

TEST_F(ShowShareTest, DownloadClosesTheSheetAndSaves) {
    app.platform = TargetPlatform::Android;
    backend.reply(200, "%PDF");
    auto task = test::startTask(onShowShare(screen, app, *pdf, jobNamed(5, u"report"_s)));
    QDialog* bottom = openSheet();
    ASSERT_NE(bottom, nullptr);
    QAbstractButton* download = bottom->findChild<QAbstractButton*>(u"sheetDownload"_s);
    // Uses the keyboard instead of the mouse, so this also proves that the button can be reached
    // by focus and pressed with Space.
    download->setFocus();
    QTest::keyClick(download, Qt::Key_Space);
    // The task's end means the sheet is closed; the file may follow later, which is why the folder
    // is awaited separately.
    ASSERT_TRUE(task.waitDone());

    const QString folder = paths->externalStorageDirectories().first();
    ASSERT_TRUE(test::becomes([&] { return filesIn(folder); }, QStringList{u"report.pdf"_s}));
    EXPECT_EQ(messages.texts(), (QStringList{kLoading, savedMessage(folder)}));
}

TEST_F(ShowShareTest, ASheetDestroyedUnansweredEndsTheWait) {
    app.platform = TargetPlatform::Android;
    auto task = test::startTask(onShowShare(screen, app, *pdf, jobNamed(5, u"report"_s)));
    QDialog* bottom = openSheet();
    ASSERT_NE(bottom, nullptr);
    // Deleting gives neither accept nor reject, so the wait must also end when the dialog is
    // destroyed. Otherwise the task would hang forever.
    delete bottom; // its window went, say
    EXPECT_TRUE(task.waitDone(std::chrono::seconds(1)));
}

TEST_F(ShowShareTest, IphoneGetsNoDownload) {
    app.platform = TargetPlatform::Ios;
    auto task = test::startTask(onShowShare(screen, app, *pdf, jobNamed(5, u"report"_s)));
    QDialog* bottom = openSheet();
    ASSERT_NE(bottom, nullptr);
    // Compares the complete list, so a Download button on this platform would fail here.
    EXPECT_EQ(buttonsOf(bottom), QStringList{u"Teilen"_s});
    // Closes the sheet without a choice, which must be enough to end the task.
    bottom->reject();
    ASSERT_TRUE(task.waitDone());
}

} // namespace
} // namespace quirevo
