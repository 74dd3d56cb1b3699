#include "pdf_bloc.h"

namespace quirevo {

using namespace Qt::StringLiterals;

PdfBloc::PdfBloc(Backend& backend)
    : LogicUnit(u"PdfBloc"_s, PdfState::init())
    , m_backend(backend) {
    logStarted(LogLevel::Fine);
}

void PdfBloc::onStart(const QString& token) {
    add(InitPdf{token});
}

void PdfBloc::onGetPdf(qint64 jobId) {
    add(GetPdf{jobId});
}

void PdfBloc::onTransition(const PdfState::Ptr&, const PdfEvent&, const PdfState::Ptr& next) {
    if (log().isLoggable(LogLevel::Finer)) {
        log().finer(u"State: "_s + next->toString());
    }
}

QCoro::Task<> PdfBloc::handle(PdfEvent event) {
    if (log().isLoggable(LogLevel::Fine)) {
        log().fine(u"Event: "_s + toString(event));
    }
    if (const auto* init = std::get_if<InitPdf>(&event)) {
        m_token = init->token;
        co_return;
    }
    const qint64 id = std::get<GetPdf>(event).id;
    publish(PdfState::busy());
    try {
        QByteArray bytes = co_await _getPdf(id);
        // Screens copy the newest document out of its state; older ones have been taken already.
        for (PdfFile& older : *m_pdfs) {
            older.file = QByteArray();
        }
        m_pdfs->append(PdfFile{std::move(bytes), id, std::nullopt});
        publish(PdfState::result(m_pdfs));
    } catch (const ApiException& e) {
        publish(PdfState::exception(e));
    }
}

QCoro::Task<QByteArray> PdfBloc::_getPdf(qint64 id) {
    ApiRequest request(u"GET"_s, u"/jobs/"_s + QString::number(id) + u"/pdf"_s, m_backend);
    request.setHeader(u"Accept"_s, u"application/pdf"_s);
    request.setHeader(u"X-Api-Key"_s, m_token.value_or(QString()));
    log().finer(u"_getPdf: "_s + request.toString());

    const ApiResponse response = co_await m_backend.send(request);
    log().finer(u"_getPdf: "_s + QString::number(response.statusCode()));
    if (response.statusCode() != 200) {
        throw ApiException(response.statusCode(), u"status code other than 200 received"_s);
    }
    co_return response.bytes();
}

} // namespace quirevo
