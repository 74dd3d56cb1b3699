// Adding documents against the stand-in print service of the ctest fixture "quirevo_backend":
// files dropped on the real print list, and a document left in the spool folder with its options.

#include <QApplication>
#include <QBuffer>
#include <QDir>
#include <QDropEvent>
#include <QFile>
#include <QImage>
#include <QMainWindow>
#include <QMimeData>
#include <QPainter>
#include <QPdfWriter>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

#include <gtest/gtest.h>

#include "app_settings.h"
#include "auth/auth_bloc.h"
#include "blocs/camera_bloc.h"
#include "blocs/locale_bloc.h"
#include "blocs/theme_bloc.h"
#include "eventually.h"
#include "fake_clock.h"
#include "fake_db_store.h"
#include "fresh_account.h"
#include "intake/spool_watcher.h"
#include "joblist/joblist_bloc.h"
#include "pages/joblist/joblist_page.h"
#include "pdf_creation/pdf_creation_bloc.h"
#include "platform/desktop/window_drop_receiver.h"
#include "platform/plugin_registry.h"
#include "session.h"
#include "stand_in_session.h"
#include "test_app_scope.h"
#include "upload/upload_bloc.h"
#include "widgets/navigator.h"

namespace quirevo {
namespace {

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

// Limit for a single wait, not for a whole test: the start check, the login, the job polling and
// the two waits in TearDown each get their own 30 seconds.
constexpr auto kWait = 30s;

// A PDF of `pages` A4 pages with a line of text each, as a word processor would write it.
QByteArray pdfOfPages(int pages) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QPdfWriter writer(&buffer);
    writer.setPageSize(QPageSize(QPageSize::A4));
    QPainter painter(&writer);
    for (int page = 1; page <= pages; ++page) {
        // QPdfWriter begins with its first page already open, so newPage() is needed only between
        // pages: pdfOfPages(3) calls it twice, before pages 2 and 3.
        if (page > 1) {
            writer.newPage();
        }
        painter.drawText(QPointF(200, 400), u"Seite %1"_s.arg(page));
    }
    // Ending the painter writes the closing part of the PDF into the buffer. Returning `bytes`
    // before this would hand out an incomplete file.
    painter.end();
    return bytes;
}

// Flat copy of the job fields the tests compare. A missing info or options block becomes an empty
// name, 0 pages or default options, so the tests need not unwrap optionals.
struct FoundJob {
    QString filename;
    int pages = 0;
    JobOptions options;
};

class IntakeIntegrationTest : public test::StandInSession, public test::TestAppScope {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(StandInSession::SetUp());
        pointAt(settings);
        settings.spoolDir = spool.path();
        plugins.add(u"drop"_s, std::make_unique<WindowDropReceiver>(window));
        session = std::make_unique<Session>(scope, clock);

        // A fresh account: its print list holds only what this test adds.
        ASSERT_TRUE(test::eventually([&] { return session->isStartCheckDone(); }, kWait));
        ASSERT_TRUE(test::registerAndLogIn(service(), session->authBloc(), test::uniqueUserName(u"ablage"_s),
                                           u"Geheim123"_s, kWait));
    }
    void TearDown() override {
        delete navigator;
        if (session) {
            test::settled(session->units().upload, kWait);
            test::settled(session->units().pdfCreation, kWait);
        }
        session.reset();
    }

    // Sets `page`, which dropOnPrintList() dereferences, so it must run before any drop.
    // setCentralWidget() passes ownership of the navigator to the window. Waiting until the window
    // is exposed means the list has its real geometry when drop positions are worked out.
    void openPrintList() {
        navigator = new Navigator;
        page = new JoblistPage(scope, session->units());
        navigator->push(page);
        window.setCentralWidget(navigator);
        window.resize(900, 700);
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    }

    // What the window system delivers when files from a file manager are let go over the list.
    void dropOnPrintList(const QStringList& paths) {
        auto* list = page->findChild<QWidget*>(u"jobRows"_s);
        // The events carry window coordinates, hence the mapping from the list's own centre.
        // Without a widget named jobRows the centre of the window serves instead.
        const QPoint at = list ? list->mapTo(&window, list->rect().center()) : window.rect().center();
        QMimeData data;
        QList<QUrl> urls;
        for (const QString& path : paths) {
            urls.append(QUrl::fromLocalFile(path));
        }
        data.setUrls(urls);
        // A drop arrives as two events, enter and then drop. Both only point to `data`, which is
        // enough because sendEvent() returns after the event has been handled.
        QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&window, &enter);
        ASSERT_TRUE(enter.isAccepted()) << "the window takes local files";
        QDropEvent drop(QPointF(at), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&window, &drop);
        ASSERT_TRUE(drop.isAccepted());
    }

    // The QFile is flushed and closed when it goes out of scope, so the content is on disk by the
    // time the caller uses the returned path.
    QString write(const QString& name, const QByteArray& bytes, const QTemporaryDir& where) {
        const QString path = where.filePath(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return path;
    }

    // The account's jobs as the service lists them, once it lists `count` of them.
    QList<FoundJob> jobsOnceThereAre(qsizetype count) {
        JoblistBloc& jobs = session->units().joblist;
        QList<FoundJob> found;
        test::eventually(
            [&] {
                clock.advance(SpoolWatcher::kSettleTime); // lets waits of the screen pass
                // A busy list is left to finish, and a refresh is requested only when it is idle.
                // The result is looked at in a later round.
                if (!jobs.isIdle()) {
                    return false;
                }
                const auto state = jobs.state();
                // More jobs than `count` also end the wait, so the tests check the exact size
                // afterwards. With count 3 and two jobs listed, another refresh follows. After a
                // timeout `found` is still empty and that size check fails.
                if (state->isResult && state->value && state->value->size() >= count) {
                    found.clear();
                    for (const Job& job : *state->value) {
                        found.append(FoundJob{job.info ? job.info->filename.value_or(QString()) : QString(),
                                              job.info ? job.info->pagecount.value_or(0) : 0,
                                              job.options.value_or(JobOptions{})});
                    }
                    return true;
                }
                jobs.onRefresh();
                return false;
            },
            kWait);
        return found;
    }
    // Gives the first match as a pointer into `jobs`, valid only while that list lives unchanged,
    // or null if no job has the name.
    static const FoundJob* named(const QList<FoundJob>& jobs, const QString& filename) {
        const auto it =
            std::find_if(jobs.cbegin(), jobs.cend(), [&](const FoundJob& j) { return j.filename == filename; });
        return it == jobs.cend() ? nullptr : &*it;
    }

    QTemporaryDir files;
    QTemporaryDir spool;
    QMainWindow window;
    std::unique_ptr<Session> session;
    Navigator* navigator = nullptr;
    JoblistPage* page = nullptr;
};

TEST_F(IntakeIntegrationTest, APdfAPhotoAndATextDroppedOnThePrintListBecomeThreeJobs) {
    QImage photo(1200, 900, QImage::Format_RGB32);
    photo.fill(QColor(200, 60, 40));
    ASSERT_TRUE(photo.save(files.filePath(u"urlaub.jpg"_s), "JPEG"));
    const QStringList dropped = {write(u"bericht.pdf"_s, pdfOfPages(3), files), files.filePath(u"urlaub.jpg"_s),
                                 write(u"notizen.txt"_s, "Einkaufen\nDrucken\n", files)};
    openPrintList();
    dropOnPrintList(dropped);

    const QList<FoundJob> jobs = jobsOnceThereAre(3);
    ASSERT_EQ(jobs.size(), 3);
    const struct {
        QString filename;
        int pages;
    } expected[] = {{u"bericht.pdf"_s, 3}, {u"urlaub.jpg"_s, 1}, {u"notizen.txt"_s, 1}};
    // Looking jobs up by name keeps the test independent of the order in which the three files
    // become jobs.
    for (const auto& e : expected) {
        const FoundJob* job = named(jobs, e.filename);
        ASSERT_NE(job, nullptr) << e.filename.toStdString() << " is not among the jobs";
        EXPECT_EQ(job->pages, e.pages) << e.filename.toStdString();
    }
}

TEST_F(IntakeIntegrationTest, ASpooledPdfWithOptionsBecomesAJobWithThoseOptionsAndLeavesTheFolder) {
    // The name "Auftrag" differs from the file name auftrag.pdf, so finding it on the job shows
    // that the options file was read.
    write(u"auftrag.pdf.options"_s, R"({"filename": "Auftrag", "copies": 2, "duplex": 1})", spool);
    // Written after its options file, so the options are already there when the PDF appears in the
    // folder.
    const QString pdf = write(u"auftrag.pdf"_s, pdfOfPages(2), spool);
    openPrintList();

    const QList<FoundJob> jobs = jobsOnceThereAre(1);
    ASSERT_EQ(jobs.size(), 1);
    EXPECT_EQ(jobs[0].filename, u"Auftrag"_s);
    EXPECT_EQ(jobs[0].pages, 2);
    EXPECT_EQ(jobs[0].options.copies, 2);
    EXPECT_EQ(jobs[0].options.duplex, 1);
    // The job may be listed before the PDF is removed, so the removal gets a wait of its own. The
    // options file is then checked once without waiting, which requires it to be gone no later
    // than the PDF.
    EXPECT_TRUE(test::eventually([&] { return !QFile::exists(pdf); }, kWait)) << "accepted, so no longer kept";
    EXPECT_FALSE(QFile::exists(spool.filePath(u"auftrag.pdf.options"_s)));
}

} // namespace
} // namespace quirevo
