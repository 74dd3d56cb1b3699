#pragma once

#include "common/logic_unit.h"
#include "pdf_creation_events.h"
#include "pdf_creation_state.h"

namespace quirevo {

// Turns a plain text, an image or a CSV table into a PDF document. Per event: busy, then result
// with the document's bytes, or an exception when the document cannot be made; every state names
// the request it belongs to. The document is built off the calling thread, so the event loop
// keeps running meanwhile. Each call returns the id of its request.
class PdfCreationBloc final : public LogicUnit<PdfCreationEvent, PdfCreationState::Ptr> {
    Q_OBJECT

public:
    PdfCreationBloc();

    quint64 onCreateFromText(const QString& text, bool monospace = false);
    // `bytes` is the image file as it is; the format is recognised by its content.
    quint64 onCreateFromImage(const QByteArray& bytes);
    // `titles` are the column headings; without them the heading row is empty. The fields of
    // `textColumns` (counted from 0) are texts shown as written; the others read numbers and "null".
    quint64 onCreateFromCsv(const QString& csv, const QString& title, const QStringList& titles,
                            const QList<int>& textColumns = {});

protected:
    QCoro::Task<> handle(PdfCreationEvent event) override;
    void onError(const QString& error, const QString& stackTrace) override;

private:
    ~PdfCreationBloc() override = default; // see LogicUnitBase

    quint64 m_lastRequestId = 0;
};

} // namespace quirevo
