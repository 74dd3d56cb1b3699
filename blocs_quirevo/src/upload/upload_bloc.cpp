#include "upload_bloc.h"

#include <QDateTime>
#include <QPointer>
#include <QSet>

#include <nlohmann/json.hpp>

#include "models/job_list_reader.h"
#include "models/json_fields.h"

namespace quirevo {

using namespace Qt::StringLiterals;

namespace {

// How far the service's clock may be behind ours when a job is matched to a lost answer.
constexpr std::chrono::seconds kClockSkew = std::chrono::minutes(10);

} // namespace

UploadBloc::UploadBloc(Backend& backend)
    : LogicUnit(u"UploadBloc"_s, UploadState::init(),
                {.event = UnitLog::Event::Prefixed, .transition = UnitLog::Transition::State})
    , m_api(backend, log(), this) {
    logStarted(LogLevel::Fine);
}

void UploadBloc::onStart(const QString& token) {
    add(InitUploads{token});
}

void UploadBloc::onRefresh() {
    add(RefreshUploads{});
}

int UploadBloc::onUpload(QByteArray data, std::optional<QString> filename, UploadOptions options) {
    // Taken here and not in run, so the caller has the number before any state or progress of this
    // upload can arrive. The counter is raised first: the first upload gets 1, and 0 is not given
    // out.
    const int localId = ++m_localCounter;
    add(UploadFile{std::move(data), std::move(filename), options.color, options.a3, options.duplex, options.copies,
                   localId});
    return localId;
}

QCoro::Task<> UploadBloc::handle(UploadEvent event) {
    try {
        co_await std::visit([this](const auto& e) { return run(e); }, event);
    } catch (const ApiException& e) {
        // Copied into a state of its own so that uploadId can be set before it is published.
        auto state = std::make_shared<UploadState>(*UploadState::exception(e));
        // `event` was only lent to run, so the upload's local id can still be read after the
        // failure.
        if (const auto* upload = std::get_if<UploadFile>(&event)) {
            // A refused upload is no longer on its way: its task must not show as uploading.
            state->uploadId = upload->localId;
            replaceWithCopy(m_queue).removeIf(
                [id = upload->localId](const DispatcherTask& task) { return task.localId == id; });
        }
        publish(std::move(state));
    }
}

QCoro::Task<> UploadBloc::run(const InitUploads& event) {
    m_api.setToken(event.token);
    // The token has to be set before this first fetch. The temporary event lives until the
    // co_await ends, so run's reference to it stays valid.
    co_await run(RefreshUploads{});
}

QCoro::Task<> UploadBloc::run(const RefreshUploads&) {
    // If the fetch throws, the assignment does not happen and the last known queue stays.
    m_queue = std::make_shared<DispatcherTaskList>(co_await _getQueue());
    publish(UploadState::result(m_queue));
}

QCoro::Task<> UploadBloc::run(const UploadFile& event) {
    const int localId = event.localId;
    QSet<QString> known; // what the service had before, to tell a new task from an old one
    for (const DispatcherTask& task : *m_queue) {
        if (task.uid) {
            known.insert(*task.uid);
        }
    }
    replaceWithCopy(m_queue).append(DispatcherTask{event.filename, std::nullopt, true, localId});
    publish(UploadState::result(m_queue));

    const qint64 startedAt = QDateTime::currentSecsSinceEpoch();
    std::optional<QString> uid;
    try {
        uid = co_await _postQueue(event);
    } catch (const NetworkError& e) {
        log().warning(u"upload "_s + QString::number(localId) + u" ended without an answer ("_s +
                      QString::fromUtf8(e.what()) + u"); asking the service whether it took it"_s);
    }
    if (!uid && !co_await tookItAnyway(event, known, startedAt)) {
        replaceWithCopy(m_queue).removeIf([localId](const DispatcherTask& task) { return task.localId == localId; });
        auto failed = std::make_shared<UploadState>(*UploadState::exception(ApiException::noAnswer()));
        failed->uploadId = localId;
        publish(std::move(failed));
        co_return;
    }
    // Events run one at a time, so no fetch has replaced the queue since the task was added.
    for (DispatcherTask& task : replaceWithCopy(m_queue)) {
        if (task.localId == localId) {
            task.uid = uid;
            task.isUploading = false;
        }
    }
    auto accepted = std::make_shared<UploadState>(*UploadState::result(m_queue));
    accepted->uploadId = localId;
    publish(std::move(accepted));
}

// The answer to an upload was lost: the service may have taken the document all the same. Sending
// it again could make a second job, so the queue and the jobs tell first.
QCoro::Task<bool> UploadBloc::tookItAnyway(const UploadFile& event, const QSet<QString>& known, qint64 startedAt) {
    if (!event.filename) {
        co_return false; // nothing to know it by
    }
    try {
        const DispatcherTaskList queue = co_await _getQueue();
        const bool queued = std::any_of(queue.begin(), queue.end(), [&](const DispatcherTask& task) {
            return task.filename == event.filename && task.uid && !known.contains(*task.uid);
        });
        if (queued) {
            m_queue = std::make_shared<DispatcherTaskList>(queue);
            co_return true;
        }
        const JobList jobs = co_await _getJobs();
        co_return std::any_of(jobs.begin(), jobs.end(), [&](const Job& job) {
            return job.info && job.info->filename == event.filename && job.timestamp >= startedAt - kClockSkew.count();
        });
    } catch (const std::exception&) {
    }
    co_return false; // unknown: the caller says the upload failed and may send it again
}

QCoro::Task<DispatcherTaskList> UploadBloc::_getQueue() {
    ApiRequest request = m_api.request(u"GET"_s, u"/jobs/queue"_s);
    request.setHeader(u"Accept"_s, u"application/json"_s);
    // A connection of its own, closed after the answer: the poll runs every second.
    const ApiResponse response =
        co_await m_api.send(std::move(request), {.name = u"_getQueue"_s,
                                                 .success = {200},
                                                 .refusal = u"status code other than 200 received"_s,
                                                 .log = CallLog::Bracket,
                                                 .answer = AnswerLine::AfterCheck,
                                                 .answerText = AnswerText::StatusAndBody,
                                                 .answerLevel = LogLevel::Finest,
                                                 .connection = ConnectionMode::OneOff});
    co_return parseDispatcherTasks(response.bytes());
}

QCoro::Task<JobList> UploadBloc::_getJobs() {
    ApiRequest request = m_api.request(u"GET"_s, u"/jobs"_s);
    request.setHeader(u"Accept"_s, u"application/json"_s);
    const ApiResponse response = co_await m_api.send(
        std::move(request),
        {.name = u"_getJobs"_s, .success = {200}, .refusal = u"status code other than 200 received"_s});
    co_return JobListReader().read(response.bytes());
}

QCoro::Task<QString> UploadBloc::_postQueue(const UploadFile& upload) {
    // Options without a value are left out of the query instead of being sent as a default. With
    // filename "a.pdf", color true and copies 2, it holds filename, color "true" and copies "2",
    // and neither a3 nor duplex.
    QueryParameters query;
    if (upload.filename) {
        query.append({u"filename"_s, *upload.filename});
    }
    const auto flag = [](bool v) { return v ? u"true"_s : u"false"_s; };
    if (upload.a3) {
        query.append({u"a3"_s, flag(*upload.a3)});
    }
    if (upload.color) {
        query.append({u"color"_s, flag(*upload.color)});
    }
    if (upload.duplex) {
        query.append({u"duplex"_s, QString::number(*upload.duplex)});
    }
    if (upload.copies) {
        query.append({u"copies"_s, QString::number(*upload.copies)});
    }
    ApiRequest request = m_api.request(u"POST"_s, u"/jobs/queue"_s, std::move(query));
    request.setHeader(u"Content-Type"_s, u"application/pdf"_s);
    request.setBodyBytes(upload.data); // shares the caller's bytes
    // Progress can be reported after the unit is gone; the QPointer is null by then and the call
    // does nothing. The id is captured by value, so the callback does not depend on `upload`.
    request.setUploadProgress([self = QPointer(this), id = upload.localId](qint64 sent, qint64 total) {
        if (self) {
            emit self->uploadProgress(id, sent, total);
        }
    });
    // The body is logged before the status is checked, refused answers included.
    const ApiResponse response =
        co_await m_api.send(std::move(request), {.name = u"_postQueue"_s,
                                                 .success = {202},
                                                 .refusal = u"status code other than 202 received"_s,
                                                 .log = CallLog::Bracket,
                                                 .answerText = AnswerText::StatusAndBody,
                                                 .answerLevel = LogLevel::Finest});
    const auto body = json::parse(response.bytes());
    co_return QString::fromStdString(body.get<std::string>()); // must be a JSON string
}

} // namespace quirevo
