#include "pdf_bloc.h"

namespace quirevo {

using namespace Qt::StringLiterals;

PdfBloc::PdfBloc(Backend& backend)
    : LogicUnit(u"PdfBloc"_s, PdfState::init(),
                {.event = UnitLog::Event::Prefixed,
                 .transition = UnitLog::Transition::State,
                 .transitionLevel = LogLevel::Finer})
    , m_api(backend, log(), this) {
    logStarted(LogLevel::Fine);
}

void PdfBloc::onStart(const QString& token) {
    add(InitPdf{token});
}

void PdfBloc::onGetPdf(qint64 jobId) {
    add(GetPdf{jobId});
}

QCoro::Task<> PdfBloc::handle(PdfEvent event) {
    if (const auto* init = std::get_if<InitPdf>(&event)) {
        m_api.setToken(init->token);
        co_return;
    }
    const qint64 id = std::get<GetPdf>(event).id;
    publish(PdfState::busy());
    try {
        // A refused download leaves here as an ApiException, before the list is touched, so the
        // previous newest entry keeps its bytes.
        QByteArray bytes = co_await _getPdf(id);
        // Screens copy the newest document out of its state; older ones have been taken already.
        PdfFileList& pdfs = replaceWithCopy(m_pdfs);
        for (PdfFile& older : pdfs) {
            older.file = QByteArray();
        }
        pdfs.append(PdfFile{std::move(bytes), id, std::nullopt});
        publish(PdfState::result(m_pdfs));
    } catch (const ApiException& e) {
        publish(PdfState::exception(e));
    }
}

QCoro::Task<QByteArray> PdfBloc::_getPdf(qint64 id) {
    ApiRequest request = m_api.request(u"GET"_s, u"/jobs/"_s + QString::number(id) + u"/pdf"_s);
    request.setHeader(u"Accept"_s, u"application/pdf"_s);
    const ApiResponse response = co_await m_api.send(
        std::move(request),
        {.name = u"_getPdf"_s, .success = {200}, .refusal = u"status code other than 200 received"_s});
    co_return response.bytes();
}

} // namespace quirevo
