#include "job_pdf_sharing.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QPointer>

#include <qcoro/qcorosignal.h>

#include "app_scope.h"
#include "common/clock.h"
#include "console.h"
#include "job_pdf_names.h"
#include "pages/open_externally.h"
#include "pages/share_document.h"
#include "pdf_download/pdf_bloc.h"
#include "platform/path_provider.h"
#include "platform/plugin_registry.h"
#include "platform/storage_permission.h"
#include "widgets/bottom_sheet.h"
#include "widgets/dialog_result.h"
#include "widgets/painted_icons.h"
#include "widgets/snack_bar.h"
#include "write_new_file.h"

namespace quirevo {

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace {

QString failedText() {
    return QCoreApplication::translate("JobPdfSharing", "Fehler beim Download der PDF");
}

// Listens to the PDF unit for one job until `handle` says the job is done with. The listener
// belongs to the window, so it ends with the window or the unit, whichever goes first.
void listenForJob(QWidget* window, PdfBloc& pdfBloc, std::function<bool(const PdfState&)> handle) {
    auto* context = new QObject(window);
    QObject::connect(&pdfBloc, &QObject::destroyed, context, &QObject::deleteLater);
    auto id = std::make_shared<int>(0);
    *id = pdfBloc.listen(context, [context, id, &pdfBloc, handle = std::move(handle)](const PdfState::Ptr& state) {
        if (handle(*state)) {
            pdfBloc.unlisten(*id);
            context->deleteLater();
        }
    });
}

// The newest download when it is the given job's; earlier requests' results are someone else's.
const PdfFile* newestOf(const PdfState& state, qint64 jobId) {
    if (!state.isResult || !state.value || state.value->isEmpty() || state.value->last().id != jobId) {
        return nullptr;
    }
    return &state.value->last();
}

void save(QWidget* window, const AppScope& app, const QByteArray& bytes, const Job& job) {
    Clock& clock = app.clock;
    const PathProvider* paths = app.plugins.find<PathProvider>();
    const QString folder = paths ? getDownloadPath(app.platform, *paths) : QString();
    // Only the last folder is made: a missing parent means the system's folders are not set up.
    if (folder.isEmpty() || (!QDir().mkdir(folder) && !QFileInfo(folder).isDir())) {
        showSnackBar(window, clock, failedText(), 1s);
        return;
    }
    writeNewFileInBackground(
        window, folder, savedPdfFileName(job), bytes, FileAccess::ByUmask,
        [window, &app, folder](const std::optional<QString>& path) {
            if (!path) {
                showSnackBar(window, app.clock, failedText(), 1s);
                return;
            }
            showSnackBar(window, app.clock,
                         QCoreApplication::translate("JobPdfSharing", "PDF unter \"%1\" gespeichert").arg(folder), 3s,
                         QCoreApplication::translate("JobPdfSharing", "Öffnen"),
                         [window = QPointer(window), &app, file = *path] { openFileExternally(window, app, file); });
        });
}

void share(QWidget* window, const AppScope& app, const QByteArray& bytes, const Job& job) {
    const QString name = sharedPdfFileName(app.clock.now());
    shareDocument(window, app, name, bytes,
                  ShareRequest{.mimeTypes = {u"application/pdf"_s},
                               .subject = QCoreApplication::translate("JobPdfSharing", "Quirevo Download"),
                               .text = sharedPdfText(job, name),
                               .notTaken = [window = QPointer(window), &app](const QString& path) {
                                   sayFileNotOpened(window, app.clock, path);
                               }});
}

} // namespace

QString getDownloadPath(TargetPlatform platform, const PathProvider& paths) {
    switch (platform) {
    case TargetPlatform::Windows:
        return paths.documentsDirectory() + u"/Quirevo"_s;
    case TargetPlatform::MacOs:
        return paths.downloadsDirectory() + u"/Quirevo"_s;
    case TargetPlatform::Linux:
        return paths.documentsDirectory();
    case TargetPlatform::Android:
    case TargetPlatform::Ios:
        break;
    }
    const QStringList external = paths.externalStorageDirectories();
    return external.isEmpty() ? QString() : external.first();
}

QCoro::Task<> onPdfDownload(QWidget* screen, const AppScope& app, PdfBloc& pdfBloc, Job job) {
    QPointer<QWidget> window = screen ? screen->window() : nullptr;
    if (!window) {
        co_return;
    }
    if (isMobile(app.platform)) {
        if (StoragePermission* permission = app.plugins.find<StoragePermission>()) {
            const bool granted = co_await permission->isGranted();
            if (!granted) {
                // Saving goes on either way; the write itself tells whether it was allowed.
                const bool answer = co_await permission->request();
                writeConsole(u"storage permission "_s + (answer ? u"granted"_s : u"denied"_s));
            }
            if (!window) {
                co_return;
            }
        }
    }
    Clock& clock = app.clock;
    showSnackBar(window, clock, QCoreApplication::translate("JobPdfSharing", "Lade PDF..."), 30s);
    listenForJob(window, pdfBloc, [window, &app, job](const PdfState& state) {
        if (state.isException) {
            showSnackBar(window, app.clock, failedText(), 1s);
            return true;
        }
        const PdfFile* file = newestOf(state, job.id);
        if (!file) {
            return false;
        }
        save(window, app, file->file, job);
        return true;
    });
    pdfBloc.onGetPdf(job.id);
}

void onShare(QWidget* screen, const AppScope& app, PdfBloc& pdfBloc, Job job) {
    QWidget* window = screen ? screen->window() : nullptr;
    if (!window) {
        return;
    }
    listenForJob(window, pdfBloc, [window, &app, job](const PdfState& state) {
        // A failed download ends the wait too: a later download of the job must not open a sheet.
        if (state.isException) {
            return true;
        }
        const PdfFile* file = newestOf(state, job.id);
        if (!file) {
            return false;
        }
        share(window, app, file->file, job);
        return true;
    });
    pdfBloc.onGetPdf(job.id);
}

QCoro::Task<> onShowShare(QWidget* screen, const AppScope& app, PdfBloc& pdfBloc, Job job) {
    QPointer<BottomSheet> sheet = new BottomSheet(screen);
    QWidget* window = sheet->parentWidget();
    if (app.platform != TargetPlatform::Ios) {
        QAbstractButton* download = sheet->addButton(u"sheetDownload"_s, icons::download(),
                                                     QCoreApplication::translate("JobPdfSharing", "Download"));
        QObject::connect(download, &QAbstractButton::clicked, sheet, [s = sheet.data(), window, &app, &pdfBloc, job] {
            s->accept();
            onPdfDownload(window, app, pdfBloc, job);
        });
    }
    QAbstractButton* shareButton =
        sheet->addButton(u"sheetShare"_s, icons::share(), QCoreApplication::translate("JobPdfSharing", "Teilen"));
    QObject::connect(shareButton, &QAbstractButton::clicked, sheet,
                     [window, &app, &pdfBloc, job] { onShare(window, app, pdfBloc, job); });
    sheet->open();
    // Also ends when the sheet goes unanswered with the screen under it.
    co_await DialogResult(sheet.data());
    if (sheet) {
        sheet->deleteLater();
    }
}

void downloadJobPdf(QWidget* screen, const AppScope& app, PdfBloc& pdfBloc, const Job& job) {
    switch (app.platform) {
    case TargetPlatform::Ios:
        onShare(screen, app, pdfBloc, job);
        break;
    case TargetPlatform::Linux:
    case TargetPlatform::Windows:
        onPdfDownload(screen, app, pdfBloc, job);
        break;
    case TargetPlatform::MacOs:
    case TargetPlatform::Android:
        onShowShare(screen, app, pdfBloc, job);
        break;
    }
}

} // namespace quirevo
