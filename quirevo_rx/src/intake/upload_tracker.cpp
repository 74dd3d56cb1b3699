#include "upload_tracker.h"

#include <utility>

#include "upload/upload_bloc.h"

namespace quirevo {

UploadTracker::UploadTracker(UploadBloc& uploads, QObject* parent)
    : QObject(parent)
    , m_uploads(uploads) {
    m_uploads.listen(this, [this](const UploadState::Ptr& state) {
        // The unit started over for a new login: what it had not sent yet is gone.
        if (state->isInit) {
            const QHash<int, Waiter> dropped = std::exchange(m_waiting, {});
            for (const Waiter& waiter : dropped) {
                if (waiter.context && waiter.done) {
                    waiter.done(UploadEnd{false, UploadEnd::kLoginEnded});
                }
            }
            return;
        }
        if (!state->uploadId) {
            return;
        }
        const Waiter waiter = m_waiting.take(*state->uploadId);
        if (waiter.context && waiter.done) {
            waiter.done(UploadEnd{state->isResult, state->error ? state->error->statusCode() : 0});
        }
    });
}

void UploadTracker::upload(QByteArray data, std::optional<QString> filename, UploadOptions options, QObject* context,
                           Done done) {
    const int id = m_uploads.onUpload(std::move(data), std::move(filename), options);
    m_waiting.insert(id, Waiter{context, std::move(done)});
}

} // namespace quirevo
