#pragma once

#include <QList>
#include <QObject>
#include <QPointer>

#include <qcoro/qcorotask.h>

#include "common/logic_unit.h"
#include "models/transaction.h"
#include "pdf_creation/pdf_creation_bloc.h"

class QWidget;

namespace quirevo {

struct AppScope;

// One export of the journal as a PDF document, for saving or for sharing. It owns a PDF creation
// unit of its own from the start until the document is written, and goes away afterwards (or with
// the window it reports to).
class JournalExport final : public QObject {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(JournalExport)

public:
    enum class Choice { save, share };

    static QStringList headings();
    // "Orbel Dadevavarad Druckvolumen und Aufladungen für "name" seit <time of the last booking>"
    static QString title(const QString& userName, const QList<Transaction>& transactions);
    // "transaktionen_2026-01-15T12:00:00.000.pdf"
    static QString fileName(const QDateTime& now);

    // Starts the export of `transactions` with `title`; messages go to `screen`'s window.
    static void start(QWidget* screen, const AppScope& app, Choice choice, const QList<Transaction>& transactions,
                      const QString& title);

    ~JournalExport() override;

private:
    JournalExport(QWidget* window, const AppScope& app, Choice choice);

    void onState(const PdfCreationState::Ptr& state);
    void save(const QByteArray& document);
    void write(const QByteArray& document);
    void share(const QByteArray& document);
    void fail(const QString& message);

    QPointer<QWidget> m_window;
    const AppScope& m_app;
    Choice m_choice;
    UnitPtr<PdfCreationBloc> m_creation = makeUnit<PdfCreationBloc>();
    bool m_done = false;
};

} // namespace quirevo
