#include "share_document.h"

#include <QFile>

#include "app_scope.h"
#include "platform/path_provider.h"
#include "platform/plugin_registry.h"
#include "shared_documents.h"
#include "write_new_file.h"

namespace quirevo {

void shareDocument(QObject* context, const AppScope& app, const QString& fileName, const QByteArray& bytes,
                   ShareRequest request, std::function<void(ShareStart)> started) {
    auto tell = [started = std::move(started)](ShareStart how) {
        if (started) {
            started(how);
        }
    };
    const PathProvider* paths = app.plugins.find<PathProvider>();
    ShareSheet* sheet = app.plugins.find<ShareSheet>();
    if (!paths || !sheet) {
        tell(ShareStart::NoSheet);
        return;
    }
    const std::optional<QString> folder = sharedDocumentsFolder(paths->temporaryDirectory());
    if (!folder) {
        tell(ShareStart::NotWritten);
        return;
    }
    writeNewFileInBackground(context, *folder, fileName, bytes, FileAccess::OwnerOnly,
                             [sheet, request = std::move(request), tell](const std::optional<QString>& path) mutable {
                                 if (!path) {
                                     tell(ShareStart::NotWritten);
                                     return;
                                 }
                                 request.paths = {*path};
                                 request.finished = [file = *path](ShareOutcome outcome) {
                                     if (outcome == ShareOutcome::Dismissed) {
                                         QFile::remove(file);
                                     }
                                 };
                                 if (!sheet->share(request)) {
                                     QFile::remove(*path);
                                     tell(ShareStart::NotWritten);
                                     return;
                                 }
                                 tell(ShareStart::Shown);
                             });
}

} // namespace quirevo
