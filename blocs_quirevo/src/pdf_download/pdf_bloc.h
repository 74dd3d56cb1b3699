#pragma once

#include "common/logic_unit.h"
#include "models/api_call.h"
#include "pdf_events.h"
#include "pdf_state.h"

namespace quirevo {

// Downloads job documents. Every download appends an entry; callers take the newest one. Only
// the newest entry keeps its bytes, so memory does not grow with every download.
class PdfBloc final : public LogicUnit<PdfEvent, PdfState::Ptr> {
    Q_OBJECT

public:
    explicit PdfBloc(Backend& backend);

    void onStart(const QString& token);
    void onGetPdf(qint64 jobId);

protected:
    QCoro::Task<> handle(PdfEvent event) override;

private:
    ~PdfBloc() override = default; // see LogicUnitBase

    QCoro::Task<QByteArray> _getPdf(qint64 id);

    ApiCaller m_api;
    std::shared_ptr<PdfFileList> m_pdfs = std::make_shared<PdfFileList>();
};

} // namespace quirevo
