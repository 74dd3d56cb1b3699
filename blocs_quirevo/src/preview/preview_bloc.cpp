#include "preview_bloc.h"

#include <algorithm>
#include <stdexcept>

#include "common/clock.h"

namespace quirevo {

using namespace Qt::StringLiterals;

PreviewBloc::PreviewBloc(Backend& backend, Clock& clock)
    : LogicUnit(u"PreviewBloc"_s, PreviewState::init())
    , m_backend(backend)
    , m_clock(clock) {
    logStarted(LogLevel::Fine);
}

void PreviewBloc::onStart(const QString& token) {
    add(InitPreviews{token});
}

void PreviewBloc::onGetPreview(const Job& job) {
    add(GetPreview{job});
}

void PreviewBloc::onTransition(const PreviewState::Ptr&, const PreviewEvent&, const PreviewState::Ptr& next) {
    if (log().isLoggable(LogLevel::Fine)) {
        log().fine(u"State: "_s + next->toString());
    }
}

QCoro::Task<> PreviewBloc::handle(PreviewEvent event) {
    if (log().isLoggable(LogLevel::Fine)) {
        log().fine(u"Event: "_s + toString(event, m_clock.now()));
    }
    if (const auto* init = std::get_if<InitPreviews>(&event)) {
        m_token = init->token;
        co_return;
    }
    const Job& job = std::get<GetPreview>(event).job;
    try {
        const bool known = std::any_of(m_sets->cbegin(), m_sets->cend(),
                                       [&job](const PreviewSet& set) { return set.jobId == job.id; });
        if (!known) {
            co_await fetchSet(job);
        }
        publish(PreviewState::result(m_sets));
    } catch (const ApiException& e) {
        publish(PreviewState::exception(e));
    }
}

// All pages or none: a refused page drops the earlier ones, and the next request starts afresh.
QCoro::Task<> PreviewBloc::fetchSet(const Job& job) {
    if (!job.info || !job.info->pagecount) {
        throw std::invalid_argument("job " + std::to_string(job.id) + " has no page count");
    }
    const int pages = std::min(*job.info->pagecount, kMaxPages);
    QList<QByteArray> images;
    for (int page = 0; page < pages; ++page) {
        images.append(co_await _getPreview(job.id, page)); // one after the other, never in parallel
    }
    m_sets->append(PreviewSet{job.id, std::move(images)});
}

QCoro::Task<QByteArray> PreviewBloc::_getPreview(qint64 jobId, int page) {
    ApiRequest request(u"GET"_s, u"/jobs/"_s + QString::number(jobId) + u"/preview/"_s + QString::number(page),
                       m_backend);
    request.setHeader(u"Accept"_s, u"image/jpeg"_s);
    request.setHeader(u"X-Api-Key"_s, m_token.value_or(QString()));
    log().finer(u"_getPreview: "_s + request.toString());

    const ApiResponse response = co_await m_backend.send(request);
    log().finer(u"_getPreview: "_s + QString::number(response.statusCode()));
    if (response.statusCode() != 200) {
        throw ApiException(response.statusCode(), u"status code other than 200 received"_s);
    }
    co_return response.bytes();
}

} // namespace quirevo
