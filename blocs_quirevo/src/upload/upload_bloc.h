#pragma once

#include <QSet>

#include "common/logic_unit.h"
#include "models/api_call.h"
#include "models/job.h"
#include "upload_events.h"
#include "upload_state.h"

namespace quirevo {

// Sends documents to the backend and follows its upload queue until they have become jobs.
class UploadBloc final : public LogicUnit<UploadEvent, UploadState::Ptr> {
    Q_OBJECT

public:
    explicit UploadBloc(Backend& backend);

    void onStart(const QString& token);
    void onRefresh();
    // `data` is sent as it is, with the content type "application/pdf". Returns the upload's
    // number (see UploadState::uploadId).
    int onUpload(QByteArray data, std::optional<QString> filename, UploadOptions options = {});

signals:
    // How far an own upload has gone out; beside the states, which would log every step.
    void uploadProgress(int uploadId, qint64 sent, qint64 total);

protected:
    QCoro::Task<> handle(UploadEvent event) override;
    bool isRefresh(const UploadEvent& event) const override { return std::holds_alternative<RefreshUploads>(event); }

private:
    ~UploadBloc() override = default; // see LogicUnitBase

    QCoro::Task<> run(const InitUploads& event);
    QCoro::Task<> run(const RefreshUploads& event);
    QCoro::Task<> run(const UploadFile& event);

    QCoro::Task<bool> tookItAnyway(const UploadFile& event, const QSet<QString>& known, qint64 startedAt);

    QCoro::Task<DispatcherTaskList> _getQueue();
    QCoro::Task<JobList> _getJobs();
    QCoro::Task<QString> _postQueue(const UploadFile& upload);

    ApiCaller m_api;
    std::shared_ptr<DispatcherTaskList> m_queue = std::make_shared<DispatcherTaskList>();
    int m_localCounter = 0; // never reset: local ids stay unique for the whole run
};

} // namespace quirevo
