#include "journal_export.h"

#include <QDir>
#include <QWidget>

#include "app_scope.h"
#include "common/clock.h"
#include "console.h"
#include "pages/job_pdf_sharing.h"
#include "pages/open_externally.h"
#include "pages/share_document.h"
#include "platform/path_provider.h"
#include "platform/plugin_registry.h"
#include "platform/storage_permission.h"
#include "widgets/snack_bar.h"
#include "write_new_file.h"

namespace quirevo {

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace {

// Goes into the file name and the subject of a shared document, to the millisecond.
QString isoNow(const QDateTime& now) {
    return now.toString(u"yyyy-MM-ddTHH:mm:ss.zzz"_s);
}

// Asks for the permission unless it is granted. Saving goes on either way; the write tells whether
// it was allowed.
QCoro::Task<> storageAsked(StoragePermission& permission) {
    if (!co_await permission.isGranted()) {
        const bool answer = co_await permission.request();
        writeConsole(u"storage permission "_s + (answer ? u"granted"_s : u"denied"_s));
    }
}

} // namespace

QStringList JournalExport::headings() {
    return {tr("Betrag in Euro"), tr("Beschreibung"), tr("Zeit")};
}

QString JournalExport::title(const QString& userName, const QList<Transaction>& transactions) {
    // The two-argument form of arg fills both places at once, so a "%2" inside the user name is
    // not replaced. last() must not be called on an empty list, which gives an empty time instead.
    return tr("Orbel Dadevavarad Druckvolumen und Aufladungen für \"%1\" seit %2")
        .arg(userName, transactions.isEmpty() ? QString() : transactions.last().timestamp);
}

QString JournalExport::fileName(const QDateTime& now) {
    return u"transaktionen_"_s + isoNow(now) + u".pdf"_s;
}

void JournalExport::start(QWidget* screen, const AppScope& app, Choice choice, const QList<Transaction>& transactions,
                          const QString& title) {
    QWidget* window = screen ? screen->window() : nullptr;
    if (!window) {
        return;
    }
    auto* job = new JournalExport(window, app, choice);
    job->m_creation->listen(job, [job](const PdfCreationState::Ptr& state) { job->onState(state); });
    job->m_creation->onCreateFromCsv(journalToCsv(transactions), title, headings(), journalTextColumns());
}

JournalExport::JournalExport(QWidget* window, const AppScope& app, Choice choice)
    : QObject(window)
    , m_window(window)
    , m_app(app)
    , m_choice(choice) {}

JournalExport::~JournalExport() = default;

// States that are neither an exception nor a result with a value are passed over, and the job
// keeps waiting. The first final one sets m_done, and later ones are ignored.
void JournalExport::onState(const PdfCreationState::Ptr& state) {
    if (m_done) {
        return;
    }
    if (state->isException) {
        m_done = true;
        fail(tr("Die PDF konnte nicht erstellt werden"));
        return;
    }
    if (!state->isResult || !state->value) {
        return;
    }
    // Set before the writing starts, because save can suspend and a further state could otherwise
    // start a second write.
    m_done = true;
    if (m_choice == Choice::share) {
        share(*state->value);
    } else {
        save(*state->value);
    }
}

// Ends the job with a message. deleteLater instead of delete, since the callers are still inside
// methods of this object.
void JournalExport::fail(const QString& message) {
    if (m_window) {
        showSnackBar(m_window, m_app.clock, message, 3s);
    }
    deleteLater();
}

void JournalExport::save(const QByteArray& document) {
    StoragePermission* permission = isMobile(m_app.platform) ? m_app.plugins.find<StoragePermission>() : nullptr;
    if (!permission) {
        write(document);
        return;
    }
    // docs/logic_units.md (results for a QObject): an export that is gone writes nothing.
    QCoro::connect(storageAsked(*permission), this, [this, document] { write(document); });
}

void JournalExport::write(const QByteArray& document) {
    const PathProvider* paths = m_app.plugins.find<PathProvider>();
    const QString downloads = paths ? getDownloadPath(m_app.platform, *paths) : QString();
    const QString folder = downloads.isEmpty() ? QString() : downloads + u"/transactions"_s;
    if (folder.isEmpty() || !QDir().mkpath(folder)) {
        fail(tr("Die PDF konnte nicht gespeichert werden"));
        return;
    }
    writeNewFileInBackground(this, folder, fileName(m_app.clock.now()), document, FileAccess::ByUmask,
                             [this, folder](const std::optional<QString>& path) {
                                 if (!path) {
                                     fail(tr("Die PDF konnte nicht gespeichert werden"));
                                     return;
                                 }
                                 if (m_window) {
                                     showSnackBar(m_window, m_app.clock, tr("PDF unter \"%1\" gespeichert").arg(folder),
                                                  3s, tr("Öffnen"), [window = m_window, &app = m_app, file = *path] {
                                                      openFileExternally(window, app, file);
                                                  });
                                 }
                                 deleteLater();
                             });
}

void JournalExport::share(const QByteArray& document) {
    const QDateTime now = m_app.clock.now();
    shareDocument(this, m_app, fileName(now), document,
                  ShareRequest{.mimeTypes = {u"application/pdf"_s},
                               .subject = tr("Transaktionen vom %1").arg(isoNow(now)),
                               .notTaken = [window = m_window, &app = m_app](
                                               const QString& path) { sayFileNotOpened(window, app.clock, path); }},
                  [this](ShareStart start) {
                      if (start == ShareStart::NotWritten) {
                          fail(tr("Die PDF konnte nicht zum Teilen abgelegt werden"));
                      } else {
                          deleteLater();
                      }
                  });
}

} // namespace quirevo
