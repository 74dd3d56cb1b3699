#include "joblist_upload_fab.h"

#include <QFileInfo>
#include <QPointer>

#include "common/clock.h"
#include "intake/document_intake.h"
#include "platform/file_selector.h"
#include "platform/plugin_registry.h"
#include "status_message.h"
#include "upload/upload_bloc.h"
#include "widgets/floating_button.h"

namespace quirevo {

using namespace Qt::StringLiterals;

namespace {

// One entry per name, in the order chosen; a later file of the same name takes its place.
QList<NamedPath> byName(const QStringList& paths) {
    QList<NamedPath> files;
    for (const QString& path : paths) {
        const QString name = QFileInfo(path).fileName();
        const auto same = std::find_if(files.begin(), files.end(), [&](const NamedPath& f) { return f.name == name; });
        if (same != files.end()) {
            same->path = path;
        } else {
            files.append(NamedPath{name, path});
        }
    }
    return files;
}

} // namespace

JoblistUploadFab::JoblistUploadFab(const AppScope& app, const SessionUnits& units, DocumentIntake& intake,
                                   QWidget* parent)
    : QPushButton(parent)
    , m_app(app)
    , m_units(units)
    , m_intake(intake) {
    setUpFloatingButton(*this, u"uploadFab"_s, icons::Material::upload, tr("Dokumente hinzufügen"));
    connect(this, &QPushButton::clicked, this, [this] { chooseFiles(); });
    m_units.upload.listen(this, [this](const UploadState::Ptr& state) {
        // Only while the button is on the screen, i.e. in print mode with nothing selected: a
        // selection hides the button, the scan and copy modes the row of buttons it sits in.
        const bool shown = !isHidden() && !(parentWidget() && parentWidget()->isHidden());
        if (state->isException && state->error && shown) {
            onUploadError(*state->error);
        }
    });
}

QString JoblistUploadFab::fileFilter() {
    QStringList patterns;
    const QStringList extensions{u"pdf"_s, u"png"_s, u"jpg"_s, u"jpeg"_s, u"tiff"_s, u"ai"_s, u"txt"_s};
    for (QString extension : extensions) {
        while (extension.startsWith(u'.')) {
            extension.remove(0, 1);
        }
        patterns.append(u"*."_s + extension);
    }
    return tr("zip-archive (%1)").arg(patterns.join(u' '));
}

void JoblistUploadFab::chooseFiles() {
    FileSelector* selector = m_app.plugins.find<FileSelector>();
    if (!selector) {
        m_log.warning(u"no file selection on this platform"_s);
        return;
    }
    const QStringList filters{fileFilter()};
    // docs/logic_units.md (results for a QObject): files chosen for a screen that is gone are
    // dropped, and so are those for an intake that ended with its session meanwhile.
    QCoro::connect(selector->openFiles(tr("Dokumente hinzufügen"), filters), this,
                   [intake = QPointer(&m_intake)](const QStringList& paths) {
                       if (intake) {
                           intake->takeFiles(byName(paths));
                       }
                   });
}

QString JoblistUploadFab::errorMessage(int status) {
    switch (status) {
    case 400:
        return tr("Die hochgeladene Datei ist defekt. Überprüfe deine Datei und versuche es noch ein Mal.");
    case 0:   // no answer: the intake offers to send it again, the spool folder sends it itself
    case 401: // the session logs out
    case 502:
        return {};
    case 415:
        return tr("Das Format der hochgeladenen Datei wird nicht unterstützt.");
    default:
        return tr("Beim Hochladen ist ein unbekannter Fehler aufgetreten.");
    }
}

void JoblistUploadFab::onUploadError(const ApiException& error) {
    const int status = error.statusCode();
    showStatusMessage(this, m_app.clock, errorMessage(status), status);
    m_app.clock.callAfter(kRefreshAfterError, this, [this] { m_units.upload.onRefresh(); });
}

} // namespace quirevo
