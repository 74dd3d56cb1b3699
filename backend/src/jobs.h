#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include <httplib.h>

#include "database.h"
#include "document_store.h"
#include "http_util.h"
#include "job_options.h"
#include "pdf_analysis.h"

namespace quirevo::backend {

class Accounts;
class UploadQueue;
struct Session;

struct JobRecord {
    std::int64_t id = 0;
    std::int64_t userId = 0;
    std::int64_t created = 0;
    std::string document;
    std::string filename;
    std::string title;
    DocumentInfo info;
    JobOptions options;
};

// The print jobs of every account and their documents.
class Jobs final {
public:
    Jobs(Database& db, DocumentStore& documents);

    void registerRoutes(httplib::Server& server, Accounts& accounts, UploadQueue& uploads);

    // Takes over the stored document. A range in `options` that does not fit the document is dropped.
    std::int64_t create(std::int64_t userId, const std::string& document, const std::string& filename,
                        const DocumentInfo& info, JobOptions options, const std::string& origin);
    std::optional<JobRecord> find(std::int64_t userId, std::int64_t jobId);
    // Removes the job row; the caller removes the document once its own transaction has committed.
    bool removeRow(std::int64_t userId, std::int64_t jobId);
    void remove(std::int64_t userId, std::int64_t jobId);

    static json toJson(const JobRecord& job);

private:
    using SessionRoute = void (Jobs::*)(const httplib::Request&, httplib::Response&, const Session&);

    // One handler per route.
    void listJobs(const httplib::Request& req, httplib::Response& res, const Session& s);
    void deleteAllJobs(const httplib::Request& req, httplib::Response& res, const Session& s);
    void deleteJob(const httplib::Request& req, httplib::Response& res, const Session& s);
    void putOptions(const httplib::Request& req, httplib::Response& res, const Session& s);
    // Copies the job; a copy as an image is rasterised in the upload queue.
    void copyJob(const httplib::Request& req, httplib::Response& res, const Session& s, UploadQueue& uploads);
    void getPdf(const httplib::Request& req, httplib::Response& res, const Session& s);
    void getPreview(const httplib::Request& req, httplib::Response& res, const Session& s);

    std::optional<std::string> preview(const JobRecord& job, int page);

    Database& m_db;
    DocumentStore& m_documents;
};

} // namespace quirevo::backend
