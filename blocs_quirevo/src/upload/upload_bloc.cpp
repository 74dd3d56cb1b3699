#include "upload_bloc.h"

#include <nlohmann/json.hpp>

namespace quirevo {

using namespace Qt::StringLiterals;

UploadBloc::UploadBloc(Backend& backend)
    : LogicUnit(u"UploadBloc"_s, UploadState::init())
    , m_backend(backend) {
    logStarted(LogLevel::Fine);
}

void UploadBloc::onStart(const QString& token) {
    add(InitUploads{token});
}

void UploadBloc::onRefresh() {
    add(RefreshUploads{});
}

void UploadBloc::onUpload(QByteArray data, std::optional<QString> filename, UploadOptions options) {
    add(UploadFile{std::move(data), std::move(filename), options.color, options.a3, options.duplex, options.copies});
}

void UploadBloc::onTransition(const UploadState::Ptr&, const UploadEvent&, const UploadState::Ptr& next) {
    if (log().isLoggable(LogLevel::Fine)) {
        log().fine(u"State: "_s + next->toString());
    }
}

QCoro::Task<> UploadBloc::handle(UploadEvent event) {
    if (log().isLoggable(LogLevel::Fine)) {
        log().fine(u"Event: "_s + toString(event));
    }
    try {
        co_await std::visit([this](const auto& e) { return run(e); }, event);
    } catch (const ApiException& e) {
        publish(UploadState::exception(e));
    }
}

QCoro::Task<> UploadBloc::run(const InitUploads& event) {
    m_token = event.token;
    co_await run(RefreshUploads{});
}

QCoro::Task<> UploadBloc::run(const RefreshUploads&) {
    m_queue = std::make_shared<DispatcherTaskList>(co_await _getQueue());
    publish(UploadState::result(m_queue));
}

QCoro::Task<> UploadBloc::run(const UploadFile& event) {
    const int localId = ++m_localCounter;
    m_queue->append(DispatcherTask{event.filename, std::nullopt, true, localId});
    publish(UploadState::result(m_queue));

    const QString uid = co_await _postQueue(event);
    // Events run one at a time, so no fetch has replaced the queue since the task was added.
    for (DispatcherTask& task : *m_queue) {
        if (task.localId == localId) {
            task.uid = uid;
            task.isUploading = false;
        }
    }
    publish(UploadState::result(m_queue));
}

QCoro::Task<DispatcherTaskList> UploadBloc::_getQueue() {
    ApiRequest request(u"GET"_s, u"/jobs/queue"_s, m_backend);
    request.setHeader(u"Accept"_s, u"application/json"_s);
    request.setHeader(u"X-Api-Key"_s, m_token.value_or(QString()));
    log().finer(u"[_getQueue] request: "_s + request.toString());

    // A connection of its own, closed after the answer: the poll runs every second.
    const ApiResponse response = co_await m_backend.send(request, ConnectionMode::OneOff);
    if (response.statusCode() != 200) {
        throw ApiException(response.statusCode(), u"status code other than 200 received"_s);
    }
    if (log().isLoggable(LogLevel::Finest)) {
        log().finest(u"[_getQueue] response: "_s + QString::number(response.statusCode()) + u' ' + response.text());
    }
    co_return parseDispatcherTasks(response.bytes());
}

QCoro::Task<QString> UploadBloc::_postQueue(const UploadFile& upload) {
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
    ApiRequest request(u"POST"_s, u"/jobs/queue"_s, m_backend, std::move(query));
    request.setHeader(u"Content-Type"_s, u"application/pdf"_s);
    request.setHeader(u"X-Api-Key"_s, m_token.value_or(QString()));
    request.setBodyBytes(upload.data); // shares the caller's bytes
    log().finer(u"[_postQueue] request: "_s + request.toString());

    const ApiResponse response = co_await m_backend.send(request);
    if (log().isLoggable(LogLevel::Finest)) {
        log().finest(u"[_postQueue] response: "_s + QString::number(response.statusCode()) + u' ' + response.text());
    }
    if (response.statusCode() != 202) {
        throw ApiException(response.statusCode(), u"status code other than 202 received"_s);
    }
    const auto body = nlohmann::json::parse(response.bytes().cbegin(), response.bytes().cend());
    co_return QString::fromStdString(body.get<std::string>()); // must be a JSON string
}

} // namespace quirevo
