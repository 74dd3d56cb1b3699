#pragma once

#include <QList>
#include <QMap>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <chrono>
#include <functional>
#include <memory>

#include <qcoro/qcorotask.h>

#include "app_scope.h"
#include "common/logger.h"
#include "file_kind.h"
#include "pdf_creation/pdf_creation_state.h"

class QWidget;

namespace quirevo {

class UploadTracker;

// A file taken in, under the name it is uploaded with.
struct NamedPath {
    QString name;
    QString path;
};

// Turns files and texts that the user hands over into uploads: PDF and PostScript as they are,
// images and texts through the PDF-creation unit, each created document under the name of the
// file it came from. Tells the user about files it cannot take. It belongs to the session, not to
// a screen: a batch goes on while the screens are built anew.
class DocumentIntake final : public QObject {
    Q_OBJECT

public:
    static constexpr std::chrono::seconds kMessageTime{3};
    static constexpr std::chrono::seconds kSummaryTime{5};

    // Where messages go when one is due: a widget of the window that shows them, or none.
    using MessagePlace = std::function<QWidget*()>;

    DocumentIntake(const AppScope& app, const SessionUnits& units, MessagePlace messages, QObject* parent = nullptr);
    ~DocumentIntake() override;

    // Files chosen or dropped, in this order. After a batch of several files one message says how
    // many were added and names those that were not, each with why.
    void takeFiles(QList<NamedPath> files);
    // A text shared from another app, as a PDF named "text_<time>.txt".
    void takeSharedText(const QString& text);
    // Files shared from another app: PDFs and images only, others are skipped without a word.
    void takeSharedFiles(const QStringList& paths);

    // Files waiting for their PDF to be made, oldest first.
    QStringList converting() const;

signals:
    void convertingChanged();

private:
    struct Batch {
        int files = 0;
        int open = 0;
        int added = 0;
        QStringList notAdded; // "name (why)"
    };
    struct Conversion {
        QString name;
        std::shared_ptr<Batch> batch;
    };

    // Batches are read one after the other, so that their files keep the order they came in.
    struct Pending {
        QList<NamedPath> files;
        bool shared = false;
    };
    QCoro::Task<> readPending();
    QCoro::Task<> askForStorage();
    void takeRead(const NamedPath& file, const std::optional<QByteArray>& bytes, bool tooLarge, FileKind kind,
                  bool shared, const std::shared_ptr<Batch>& batch);
    void takeShared(const QString& name, const QByteArray& bytes, FileKind kind);
    void take(const NamedPath& file, const QByteArray& bytes, FileKind kind, const std::shared_ptr<Batch>& batch);
    void refuseUnsupported(const QString& name, const std::shared_ptr<Batch>& batch);
    void convertImage(const QString& name, const QByteArray& bytes, const std::shared_ptr<Batch>& batch);
    void onCreation(const PdfCreationState::Ptr& state);
    void upload(const QByteArray& pdf, std::optional<QString> name, const std::shared_ptr<Batch>& batch);
    void offerRetry(const QByteArray& pdf, const std::optional<QString>& name);
    // `refusal`: why the file was not added, none when it was.
    void ended(const std::shared_ptr<Batch>& batch, const QString& name, const std::optional<QString>& refusal);
    void say(const QString& text, std::chrono::milliseconds duration);

    const AppScope& m_app;
    SessionUnits m_units;
    MessagePlace m_messages;
    Logger m_log{QStringLiteral("DocumentIntake")};
    UploadTracker* m_tracker = nullptr;
    QMap<quint64, Conversion> m_conversions; // by request id, so in the order they were asked for
    QList<Pending> m_pending;
    bool m_reading = false;
};

} // namespace quirevo
