#include "joblist_bloc.h"

#include <stdexcept>

#include "models/backend.h"

namespace quirevo {

using namespace Qt::StringLiterals;

const QString JoblistBloc::kPrintUnanswered = u"no answer to the print"_s;

JoblistBloc::JoblistBloc(Backend& backend)
    : LogicUnit(u"JoblistBloc"_s, JoblistState::init(),
                {.event = UnitLog::Event::Prefixed, .transition = UnitLog::Transition::State})
    , m_api(backend, log(), this) {
    logStarted(LogLevel::Fine);
}

void JoblistBloc::onStart(const QString& token) {
    add(InitJobs{token});
}
void JoblistBloc::onRefresh() {
    add(RefreshJobs{});
}
void JoblistBloc::onDeleteById(qint64 id) {
    add(DeleteJob{id, std::nullopt});
}
// The event may name its job by index alone; targetId resolves it against the list as it is when
// the event runs.
void JoblistBloc::onDelete(DeleteJob event) {
    add(std::move(event));
}
void JoblistBloc::onDeleteAll() {
    add(DeleteAllJobs{});
}
void JoblistBloc::onPrintById(const QString& deviceId, qint64 id) {
    add(PrintJob{deviceId, id, std::nullopt, std::nullopt});
}
void JoblistBloc::onPrint(PrintJob event) {
    add(std::move(event));
}
void JoblistBloc::onCopyById(qint64 id, bool image) {
    add(CopyJob{id, image});
}
void JoblistBloc::onUpdateOptionsById(qint64 id, const JobOptions& options) {
    add(UpdateOptions{options, id, std::nullopt});
}

// A position holds only until m_jobs is next replaced, so the run() methods look it up after the
// answer, not before the request.
int JoblistBloc::getIndexById(qint64 id) const {
    for (qsizetype i = 0; i < m_jobs->size(); ++i) {
        if ((*m_jobs)[i].id == id) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

void JoblistBloc::onTransition(const JoblistState::Ptr&, const JoblistEvent&, const JoblistState::Ptr& next) {
    if (next->isResult) {
        log().warning(u"you should use caching with this BloC, pass it in the constructor"_s);
    }
}

// A new login knows nothing of the jobs yet: the copy list would take the jobs of the login
// before as the existing ones and print the new account's.
void JoblistBloc::onStartOver() {
    m_jobs = std::make_shared<JobList>();
    m_fetched = false;
}

// The event is taken by value and stays in this coroutine's frame, so the reference handed to
// run() remains valid across suspensions. Exceptions of other types, such as targetId's
// std::out_of_range, pass on to whoever awaits this task.
QCoro::Task<> JoblistBloc::handle(JoblistEvent event) {
    publish(JoblistState::busy());
    try {
        co_await std::visit([this](const auto& e) { return run(e); }, event);
    } catch (const ApiException& e) {
        publish(JoblistState::exception(e));
    }
}

// The token is set first because send() puts it in the header of the fetch that follows.
QCoro::Task<> JoblistBloc::run(const InitJobs& event) {
    m_api.setToken(event.token);
    co_await run(RefreshJobs{});
}

QCoro::Task<> JoblistBloc::run(const RefreshJobs&) {
    const QByteArray body = co_await _getJobsBody();
    // A poll while an upload waits brings the same answer every second: the list read from it
    // stands, unless the unit has changed it since. Otherwise the list is replaced only once
    // every job of the answer has been read.
    if (body != m_bodyRead || m_jobs != m_listRead) {
        m_jobs = std::make_shared<JobList>(m_reader.read(body));
        m_bodyRead = body;
        m_listRead = m_jobs;
    }
    m_fetched = true;
    publishJobs();
}

// An index is turned into an id up front, since both the request and the removal work by id. If
// the list holds no such job, removeIf changes nothing and the list is published all the same.
QCoro::Task<> JoblistBloc::run(const DeleteJob& event) {
    const qint64 id = targetId(event.id, event.index);
    co_await _deleteJob(id);
    replaceWithCopy(m_jobs).removeIf([id](const Job& job) { return job.id == id; });
    publishJobs();
}

QCoro::Task<> JoblistBloc::run(const DeleteAllJobs&) {
    co_await _deleteAllJobs();
    // A fresh list rather than a cleared one: result states published earlier still hold the old
    // list.
    m_jobs = std::make_shared<JobList>();
    publishJobs();
}

QCoro::Task<> JoblistBloc::run(const PrintJob& event) {
    const qint64 id = targetId(event.id, event.index);
    const QString deviceId = event.deviceId;
    bool answered = true;
    try {
        co_await _printJob(deviceId, id);
    } catch (const NetworkError& e) {
        log().warning(u"print of job "_s + QString::number(id) + u" ended without an answer ("_s +
                      QString::fromUtf8(e.what()) + u"); asking the job list whether it was printed"_s);
        answered = false;
    }
    if (!answered) {
        switch (co_await printedAnyway(id)) {
        case Printed::Yes:
            break;
        case Printed::No:
            throw ApiException::noAnswer();
        case Printed::Unknown:
            throw ApiException(0, kPrintUnanswered);
        }
    }
    const int index = getIndexById(id);
    if (index < 0) {
        Job gone;
        gone.id = id;
        emit printed(gone, deviceId);
        co_return; // not (any more) in the list: nothing to change, nothing to show
    }
    emit printed(Job((*m_jobs)[index]), deviceId);
    const Job& job = (*m_jobs)[index];
    // The backend drops a printed job unless it is kept.
    if (!(job.options && job.options->keep.value_or(false))) {
        replaceWithCopy(m_jobs).removeAt(index);
    }
    publishJobs();
}

// A printed job leaves the list unless it is kept: for one that is not kept, the list tells
// whether a print whose answer was lost was booked. A kept one gives no sign, so it stays unknown
// and the user is told; sending it again could print and charge twice.
QCoro::Task<JoblistBloc::Printed> JoblistBloc::printedAnyway(qint64 id) {
    const int index = getIndexById(id);
    if (index < 0 || ((*m_jobs)[index].options && (*m_jobs)[index].options->keep.value_or(false))) {
        co_return Printed::Unknown;
    }
    try {
        const JobList now = co_await _getJobs();
        const bool listed = std::any_of(now.begin(), now.end(), [id](const Job& j) { return j.id == id; });
        co_return listed ? Printed::No : Printed::Yes;
    } catch (const std::exception&) {
        co_return Printed::Unknown; // the service still does not answer
    }
}

// The task is not awaited: it runs at once up to its first suspension, and this coroutine ends
// without the answer.
QCoro::Task<> JoblistBloc::run(const CopyJob& event) {
    // The copy shows up as a new job in a later fetch; nobody waits for its answer.
    copyOnItsOwn(event.id, event.image);
    co_return;
}

// An index that cannot be resolved throws before the try block, so no optionsAnswered follows:
// there is no id to report.
QCoro::Task<> JoblistBloc::run(const UpdateOptions& event) {
    const qint64 id = targetId(event.id, event.index);
    try {
        co_await _putJobOptions(id, event.options);
    } catch (...) {
        emit optionsAnswered(id, event.options, false);
        // Rethrown so that handle() can still publish the exception state, after the signal.
        throw;
    }
    const int index = getIndexById(id);
    if (index >= 0) {
        // The answer's body is not read; the options sent are taken as the job's new ones.
        replaceWithCopy(m_jobs)[index].options = event.options;
    }
    emit optionsAnswered(id, event.options, true);
    if (index >= 0) {
        publishJobs();
    }
    // else: not (any more) in the list: nothing to change, nothing to show
}

void JoblistBloc::publishJobs() {
    publish(JoblistState::result(m_jobs));
}

// An id wins over an index and is not checked against the list. With three jobs, index 2 gives the
// last one's id and index 3 throws "no job at index 3"; with neither id nor index the message
// names -1.
qint64 JoblistBloc::targetId(const std::optional<qint64>& id, const std::optional<int>& index) const {
    if (id) {
        return *id;
    }
    if (index && *index >= 0 && *index < m_jobs->size()) {
        return (*m_jobs)[*index].id;
    }
    throw std::out_of_range("no job at index " + std::to_string(index.value_or(-1)));
}

// Takes its arguments by value because the caller ends before it does. Every exception is caught
// here, as one left in a task that nobody awaits would go unseen.
QCoro::Task<> JoblistBloc::copyOnItsOwn(qint64 id, bool image) {
    auto alive = keepAlive();
    try {
        co_await _copyJob(id, image);
    } catch (...) {
        reportUnhandled(std::current_exception()); // no state: nobody waits for the copy
    }
}

QCoro::Task<QByteArray> JoblistBloc::_getJobsBody() {
    ApiRequest request = m_api.request(u"GET"_s, u"/jobs"_s);
    request.setHeader(u"Accept"_s, u"application/json"_s);
    const ApiResponse response = co_await m_api.send(
        std::move(request),
        {.name = u"_getJobs"_s, .success = {200}, .refusal = u"status code other than 200 received"_s});
    co_return response.bytes();
}

QCoro::Task<JobList> JoblistBloc::_getJobs() {
    co_return m_reader.read(co_await _getJobsBody());
}

QCoro::Task<> JoblistBloc::_deleteJob(qint64 id) {
    co_await m_api.send(
        m_api.request(u"DELETE"_s, u"/jobs/"_s + QString::number(id)),
        {.name = u"_deleteJob"_s, .success = {205}, .refusal = u"received status code other than 205"_s});
}

QCoro::Task<> JoblistBloc::_deleteAllJobs() {
    co_await m_api.send(
        m_api.request(u"DELETE"_s, u"/jobs"_s),
        {.name = u"_deleteAllJobs"_s, .success = {205}, .refusal = u"received status code other than 205"_s});
}

// Device 12345 and job 42 give POST /printers/12345/queue?id=42, below the backend's base path.
QCoro::Task<> JoblistBloc::_printJob(const QString& deviceId, qint64 id) {
    ApiRequest request = m_api.request(u"POST"_s, u"/printers/"_s + deviceId + u"/queue"_s,
                                       QueryParameters{{u"id"_s, QString::number(id)}});
    co_await m_api.send(
        std::move(request),
        {.name = u"_printJob"_s, .success = {202}, .refusal = u"status code other than 202 received"_s});
}

QCoro::Task<> JoblistBloc::_putJobOptions(qint64 id, const JobOptions& options) {
    ApiRequest request = m_api.request(u"PUT"_s, u"/jobs/"_s + QString::number(id) + u"/options"_s);
    request.setHeader(u"Accept"_s, u"application/json"_s);
    request.setHeader(u"Content-Type"_s, u"application/json"_s);
    // Set as bytes so that the content type stays exactly as given, with no charset added.
    request.setBodyBytes(options.toJsonBytes());
    co_await m_api.send(std::move(request), {.name = u"_putJobOptions"_s,
                                             .success = {205},
                                             .refusal = u"status code other than 205 received"_s,
                                             .answer = AnswerLine::None});
}

QCoro::Task<> JoblistBloc::_copyJob(qint64 id, bool image) {
    ApiRequest request = m_api.request(u"POST"_s, u"/jobs/"_s + QString::number(id),
                                       QueryParameters{{u"image"_s, image ? u"true"_s : u"false"_s}});
    co_await m_api.send(
        std::move(request),
        {.name = u"_copyJob"_s, .success = {200, 202}, .refusal = u"received status code other than 202 or 200"_s});
}

} // namespace quirevo
