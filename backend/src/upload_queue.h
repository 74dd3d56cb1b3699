#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>
#include <variant>

#include <httplib.h>

#include "database.h"
#include "document_store.h"
#include "job_options.h"
#include "postscript_converter.h"

namespace quirevo::backend {

class Accounts;
class Jobs;

// Uploads wait here, visible in the queue, until a worker has analysed them and made them jobs.
class UploadQueue final {
public:
    UploadQueue(Database& db, DocumentStore& documents, Jobs& jobs, std::chrono::milliseconds processingDelay);
    ~UploadQueue();

    void registerRoutes(httplib::Server& server, Accounts& accounts);
    void start();
    void stop();

    // Checks and stores uploaded bytes (PostScript becomes PDF): the stored name, or the refusal status
    // (400 damaged, 415 neither PDF nor PostScript).
    std::variant<std::string, int> intake(const std::string& bytes);
    std::filesystem::path documentPath(const std::string& document) const { return m_documents.path(document); }
    // Takes over the stored document; returns the task's uid.
    std::string enqueue(std::int64_t userId, const std::string& filename, const std::string& document,
                        const JobOptions& options, bool rasterise);

    // The last path component without control characters, at most 255 bytes; a default when empty.
    static std::string cleanFilename(const std::string& name);

private:
    void work();
    void process(const Database::Row& row);

    Database& m_db;
    DocumentStore& m_documents;
    Jobs& m_jobs;
    PostScriptConverter m_converter;
    std::chrono::milliseconds m_delay;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    bool m_stopping = false;
    std::thread m_worker;
};

} // namespace quirevo::backend
