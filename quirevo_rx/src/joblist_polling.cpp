#include "joblist_polling.h"

#include <utility>

#include "joblist/joblist_bloc.h"
#include "upload/upload_bloc.h"

namespace quirevo {

JoblistPolling::JoblistPolling(Clock& clock, JoblistBloc& joblist, UploadBloc& upload, QObject* parent)
    : QObject(parent)
    , m_clock(clock)
    , m_joblist(joblist)
    , m_upload(upload) {}

JoblistPolling::~JoblistPolling() = default;

void JoblistPolling::show(QObject* list) {
    hide();
    m_refresh = makeUnit<RefreshingBloc>(m_clock);
    m_uploadsPending = false;
    m_refresh->listen(this, [this](const RefreshingState::Ptr& state) {
        if (!state->isRefreshing) {
            return;
        }
        if (state->refreshJobs) {
            m_joblist.onRefresh();
        }
        if (state->refreshUploads) {
            m_upload.onRefresh();
        }
    });
    m_uploadListener = m_upload.listen(this, [this](const UploadState::Ptr& state) {
        if (!state->isResult || !state->value) {
            return;
        }
        m_refresh->onAddUploads(*state->value);
        if (std::exchange(m_uploadsPending, !state->value->isEmpty()) && !m_uploadsPending) {
            m_joblist.onRefresh();
        }
    });
    m_listGone = connect(list, &QObject::destroyed, this, &JoblistPolling::hide);
}

void JoblistPolling::hide() {
    disconnect(m_listGone);
    if (m_uploadListener) {
        m_upload.unlisten(std::exchange(m_uploadListener, 0));
    }
    m_refresh.reset();
}

void JoblistPolling::onEnableForce() {
    if (m_refresh) {
        m_refresh->onEnableForce();
    }
}

void JoblistPolling::onDisableForce() {
    if (m_refresh) {
        m_refresh->onDisableForce();
    }
}

} // namespace quirevo
