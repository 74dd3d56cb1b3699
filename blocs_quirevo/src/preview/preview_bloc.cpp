#include "preview_bloc.h"

#include <algorithm>
#include <stdexcept>

#include "common/clock.h"

namespace quirevo {

using namespace Qt::StringLiterals;

PreviewBloc::PreviewBloc(Backend& backend, Clock& clock)
    : LogicUnit(u"PreviewBloc"_s, PreviewState::init(),
                {.event = UnitLog::Event::Prefixed, .transition = UnitLog::Transition::State})
    , m_api(backend, log(), this)
    , m_clock(clock) {
    logStarted(LogLevel::Fine);
}

void PreviewBloc::onStart(const QString& token) {
    add(InitPreviews{token});
}

void PreviewBloc::onGetPreview(const Job& job) {
    add(GetPreview{job});
}

QString PreviewBloc::eventText(const PreviewEvent& event) const {
    return toString(event, m_clock.now());
}

QCoro::Task<> PreviewBloc::handle(PreviewEvent event) {
    if (const auto* init = std::get_if<InitPreviews>(&event)) {
        m_api.setToken(init->token);
        co_return;
    }
    // Refers into `event`, which the coroutine holds by value, so it stays valid while the page
    // requests are awaited.
    const Job& job = std::get<GetPreview>(event).job;
    try {
        // Only complete sets are in the list, so a job whose fetch failed counts as unknown and is
        // fetched again.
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
    // std::invalid_argument is not an ApiException, so handle does not turn it into an exception
    // state.
    if (!job.info || !job.info->pagecount) {
        throw std::invalid_argument("job " + std::to_string(job.id) + " has no page count");
    }
    // Pages count from 0: a job of 12 pages gives min(12, 4) = 4 and fetches pages 0 to 3, one of
    // 2 pages fetches 0 and 1.
    const int pages = std::min(*job.info->pagecount, kMaxPages);
    QList<QByteArray> images;
    for (int page = 0; page < pages; ++page) {
        images.append(co_await _getPreview(job.id, page)); // one after the other, never in parallel
    }
    replaceWithCopy(m_sets).append(PreviewSet{job.id, std::move(images)});
}

QCoro::Task<QByteArray> PreviewBloc::_getPreview(qint64 jobId, int page) {
    ApiRequest request =
        m_api.request(u"GET"_s, u"/jobs/"_s + QString::number(jobId) + u"/preview/"_s + QString::number(page));
    request.setHeader(u"Accept"_s, u"image/jpeg"_s);
    const ApiResponse response = co_await m_api.send(
        std::move(request),
        {.name = u"_getPreview"_s, .success = {200}, .refusal = u"status code other than 200 received"_s});
    co_return response.bytes();
}

} // namespace quirevo
