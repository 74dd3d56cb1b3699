#include "document_intake.h"

#include <QFile>
#include <QFileInfo>
#include <QPointer>

#include <QtConcurrent/QtConcurrentRun>

#include <qcoro/qcorofuture.h>

#include "app_settings.h"
#include "common/clock.h"
#include "console.h"
#include "file_kind.h"
#include "pdf_creation/pdf_creation_bloc.h"
#include "pdf_creation/text_decoding.h"
#include "platform/plugin_registry.h"
#include "platform/storage_permission.h"
#include "regular_file.h"
#include "spool_options.h"
#include "upload_tracker.h"
#include "widgets/snack_bar.h"

namespace quirevo {

using namespace Qt::StringLiterals;

namespace {

struct ReadFile {
    std::optional<QByteArray> bytes;
    bool tooLarge = false;
    std::optional<FileKind> kind; // by the content, when asked for
};

// Off the event loop's thread: a large document must not stall the window, nor reading a text
// to tell its kind. Only regular files (a device or a pipe has no end), and none larger than the
// service takes.
QFuture<ReadFile> readFile(const QString& path, qint64 limit, bool kindByContent) {
    return QtConcurrent::run([path, limit, kindByContent]() -> ReadFile {
        std::optional<RegularFile> file = RegularFile::open(path, RegularFile::Links::follow);
        if (!file) {
            return {};
        }
        if (file->size() > limit) {
            return {std::nullopt, true};
        }
        ReadFile read{file->readAll(limit), false, std::nullopt};
        if (kindByContent && read.bytes) {
            read.kind = fileKindOfContent(*read.bytes);
        }
        return read;
    });
}

// True for "12345", false for "12a", for an empty text and for a number that does not fit 64 bits.
bool isWholeNumber(const QString& text) {
    bool ok = false;
    text.toLongLong(&ok);
    return ok;
}

// Why an upload did not become a job, in a few words for a batch's summary.
QString uploadRefusal(const UploadEnd& end) {
    switch (end.status) {
    case UploadEnd::kLoginEnded:
        return DocumentIntake::tr("Anmeldung beendet");
    case 0:
        return DocumentIntake::tr("Dienst nicht erreichbar");
    case 400:
        return DocumentIntake::tr("Datei defekt (400)");
    case 401:
        return DocumentIntake::tr("Anmeldung abgelaufen (401)");
    case 413:
        return DocumentIntake::tr("zu groß für den Dienst (413)");
    case 415:
        return DocumentIntake::tr("Format nicht unterstützt (415)");
    default:
        return DocumentIntake::tr("Fehler beim Hochladen (%1)").arg(end.status);
    }
}

} // namespace

DocumentIntake::DocumentIntake(const AppScope& app, const SessionUnits& units, MessagePlace messages, QObject* parent)
    : QObject(parent)
    , m_app(app)
    , m_units(units)
    , m_messages(std::move(messages))
    , m_tracker(new UploadTracker(units.upload, this)) {
    m_units.pdfCreation.listen(this, [this](const PdfCreationState::Ptr& state) { onCreation(state); });
}

DocumentIntake::~DocumentIntake() = default;

QStringList DocumentIntake::converting() const {
    QStringList names;
    for (const Conversion& conversion : m_conversions) {
        names.append(conversion.name);
    }
    return names;
}

void DocumentIntake::takeFiles(QList<NamedPath> files) {
    // A running readPending looks at the queue again after each batch and finds this one. Starting
    // a second one would mix the files of two batches.
    m_pending.append(Pending{std::move(files), false});
    if (!m_reading) {
        readPending();
    }
}

void DocumentIntake::takeSharedFiles(const QStringList& paths) {
    QList<NamedPath> files;
    for (const QString& path : paths) {
        // Without a slash lastIndexOf gives -1, so mid(0) keeps the whole path as the name.
        files.append(NamedPath{path.mid(path.lastIndexOf(u'/') + 1), path});
    }
    m_pending.append(Pending{std::move(files), true});
    if (!m_reading) {
        readPending();
    }
}

// Takes no parameters on purpose: GCC 12 miscompiles by-value parameters of some coroutines.
// Guarded: each file is read in turn and each needs the intake (docs/logic_units.md, results for a QObject).
QCoro::Task<> DocumentIntake::readPending() {
    QPointer self(this);
    m_reading = true;
    while (!m_pending.isEmpty()) {
        const Pending pending = m_pending.takeFirst();
        if (pending.shared && m_app.platform == TargetPlatform::Android) {
            co_await askForStorage();
            if (!self) {
                co_return;
            }
        }
        auto batch = std::make_shared<Batch>();
        batch->files = batch->open = pending.shared ? 0 : static_cast<int>(pending.files.size());
        for (qsizetype i = 0; i < pending.files.size(); ++i) {
            const NamedPath file = pending.files.at(i);
            // A name without an extension the table knows ("README", "Brief") leaves it to the content.
            const bool byContent = kindNeedsContent(file.name);
            const FileKind byName = fileKindOf(file.name);
            if (pending.shared) {
                writeConsole(u"upload filename "_s + file.name);
                if (!byContent && byName != FileKind::Pdf && byName != FileKind::Image) {
                    continue;
                }
            } else if (!byContent && byName == FileKind::Unsupported) {
                refuseUnsupported(file.name, batch);
                continue;
            }
            const qint64 limit = m_app.settings.uploadLimit;
            ReadFile read;
            try {
                read = co_await readFile(file.path, limit, byContent);
            } catch (const std::exception&) {
                read = {}; // out of memory, say: this file fails, the next ones are still read
            }
            if (!self) {
                co_return;
            }
            takeRead(file, read.bytes, read.tooLarge, read.kind.value_or(byName), pending.shared, batch);
        }
    }
    m_reading = false;
}

// What became of reading one file: taken, or refused with a message and a note for the batch.
void DocumentIntake::takeRead(const NamedPath& file, const std::optional<QByteArray>& bytes, bool tooLarge,
                              FileKind kind, bool shared, const std::shared_ptr<Batch>& batch) {
    if (tooLarge) {
        // The limit is set in MiB.
        const QString mib = QString::number(m_app.settings.uploadLimit / (1024 * 1024));
        say(tr("Die Datei %1 ist größer als %2 MiB und kann nicht hochgeladen werden.").arg(file.name, mib),
            kMessageTime);
        ended(batch, file.name, tr("größer als %1 MiB").arg(mib));
    } else if (!bytes) {
        say(tr("Die Datei %1 konnte nicht gelesen werden.").arg(file.name), kMessageTime);
        ended(batch, file.name, tr("nicht lesbar"));
    } else if (bytes->isEmpty()) {
        // Nothing to print: a blank page would still be charged, an empty PDF only refused.
        say(tr("Die Datei %1 ist leer.").arg(file.name), kMessageTime);
        ended(batch, file.name, tr("leer"));
    } else if (shared) {
        if (kind == FileKind::Pdf || kind == FileKind::Image) {
            takeShared(file.name, *bytes, kind);
        }
    } else if (kind == FileKind::Unsupported) {
        refuseUnsupported(file.name, batch);
    } else {
        take(file, *bytes, kind, batch);
    }
}

QCoro::Task<> DocumentIntake::askForStorage() {
    if (StoragePermission* permission = m_app.plugins.find<StoragePermission>()) {
        // Touches nothing of the intake after the wait; readPending looks whether it still exists.
        const bool granted = co_await permission->request();
        writeConsole(u"storage permission "_s + (granted ? u"granted"_s : u"denied"_s));
    }
}

void DocumentIntake::takeShared(const QString& name, const QByteArray& bytes, FileKind kind) {
    if (kind == FileKind::Pdf) {
        // A bare number is a provider's id, not a name: the service names the job then.
        std::optional<QString> uploadName;
        if (!isWholeNumber(QFileInfo(name).completeBaseName())) {
            uploadName = name;
        }
        upload(bytes, uploadName, nullptr);
    } else {
        convertImage(name, bytes, nullptr);
    }
}

void DocumentIntake::take(const NamedPath& file, const QByteArray& bytes, FileKind kind,
                          const std::shared_ptr<Batch>& batch) {
    switch (kind) {
    case FileKind::Pdf:
    case FileKind::PostScript:
        upload(bytes, file.name, batch);
        break;
    case FileKind::Image:
        convertImage(file.name, bytes, batch);
        break;
    case FileKind::Text: {
        const std::optional<QString> text = decodeTextFile(bytes);
        if (!text) {
            refuseUnsupported(file.name, batch); // binary content under a text's name
            break;
        }
        // CSV and other text kinds keep their columns in a monospaced font.
        const quint64 id = m_units.pdfCreation.onCreateFromText(*text, !file.path.endsWith(u"txt"_s));
        m_conversions.insert(id, Conversion{file.name, batch});
        emit convertingChanged();
        break;
    }
    case FileKind::Unsupported:
        break;
    }
}

void DocumentIntake::refuseUnsupported(const QString& name, const std::shared_ptr<Batch>& batch) {
    say(tr("Nicht unterstütztes Dateiformat in %1. Es werden nur PDF Dokumente, Bilder und einfacher Text "
           "unterstützt.")
            .arg(name),
        kMessageTime);
    ended(batch, name, tr("Dateiformat nicht unterstützt"));
}

void DocumentIntake::convertImage(const QString& name, const QByteArray& bytes, const std::shared_ptr<Batch>& batch) {
    const quint64 id = m_units.pdfCreation.onCreateFromImage(bytes);
    m_conversions.insert(id, Conversion{name, batch});
    emit convertingChanged();
}

void DocumentIntake::onCreation(const PdfCreationState::Ptr& state) {
    if (state->isBusy || !m_conversions.contains(state->requestId)) {
        return;
    }
    const Conversion conversion = m_conversions.take(state->requestId);
    emit convertingChanged();
    if (state->isResult && state->value) {
        upload(*state->value, conversion.name, conversion.batch);
    } else {
        say(tr("Aus %1 konnte kein PDF erstellt werden.").arg(conversion.name), kMessageTime);
        ended(conversion.batch, conversion.name, tr("kein PDF erstellt"));
    }
}

void DocumentIntake::upload(const QByteArray& pdf, std::optional<QString> name, const std::shared_ptr<Batch>& batch) {
    const QString shown = name.value_or(QString());
    m_tracker->upload(pdf, name, {}, this, [this, batch, shown, pdf, name](const UploadEnd& end) {
        // The service said nothing: the document stays at hand for another try. A batch names
        // it in its summary instead.
        if (!end.accepted && end.status == 0 && (!batch || batch->files < 2)) {
            offerRetry(pdf, name);
        }
        if (end.status == UploadEnd::kLoginEnded && (!batch || batch->files < 2)) {
            say(shown.isEmpty() ? tr("Die Anmeldung wurde beendet, bevor das Dokument hochgeladen war.")
                                : tr("Die Anmeldung wurde beendet, bevor %1 hochgeladen war.").arg(shown),
                kMessageTime);
        }
        ended(batch, shown, end.accepted ? std::nullopt : std::optional(uploadRefusal(end)));
    });
}

void DocumentIntake::offerRetry(const QByteArray& pdf, const std::optional<QString>& name) {
    QWidget* place = m_messages ? m_messages() : nullptr;
    if (!place) {
        return;
    }
    const QString text = name ? tr("%1 konnte nicht hochgeladen werden: Der Dienst ist nicht erreichbar.").arg(*name)
                              : tr("Das Dokument konnte nicht hochgeladen werden: Der Dienst ist nicht erreichbar.");
    showSnackBar(place, m_app.clock, text, kMessageTime, tr("Erneut versuchen"), [self = QPointer(this), pdf, name] {
        if (self) {
            self->upload(pdf, name, nullptr);
        }
    });
}

void DocumentIntake::ended(const std::shared_ptr<Batch>& batch, const QString& name,
                           const std::optional<QString>& refusal) {
    if (!batch || batch->files == 0) {
        return;
    }
    --batch->open;
    if (!refusal) {
        ++batch->added;
    } else {
        batch->notAdded.append(name + u" ("_s + *refusal + u")"_s);
    }
    if (batch->open > 0 || batch->files < 2) {
        return;
    }
    if (batch->notAdded.isEmpty()) {
        say(tr("%n Dateien hinzugefügt", nullptr, batch->added), kSummaryTime);
    } else {
        say(tr("%1 von %n Dateien hinzugefügt. Nicht hinzugefügt: %2", nullptr, batch->files)
                .arg(QString::number(batch->added), batch->notAdded.join(u", "_s)),
            kSummaryTime);
    }
}

void DocumentIntake::takeSharedText(const QString& text) {
    const QString name = u"text_"_s + isoLocalTime(m_app.clock.now()) + u".txt"_s;
    // false is what take passes for a .txt file too. With no batch, the text ends without a
    // summary.
    const quint64 id = m_units.pdfCreation.onCreateFromText(text, false);
    m_conversions.insert(id, Conversion{name, nullptr});
    emit convertingChanged();
}

void DocumentIntake::say(const QString& text, std::chrono::milliseconds duration) {
    if (QWidget* place = m_messages ? m_messages() : nullptr) {
        showSnackBar(place, m_app.clock, text, duration);
    }
}

} // namespace quirevo
