#include "jobs.h"

#include <ctime>
#include <fstream>
#include <iterator>

#include "accounts.h"
#include "decimal_number.h"
#include "private_files.h"
#include "upload_queue.h"

namespace quirevo::backend {

namespace {

// fromRow reads these columns by position, so a change to the order or number here needs the same
// change there.
constexpr const char* kJobColumns =
    "id, user_id, created, document, filename, title, pagecount, colored, a3, landscape, options";
constexpr int kCachedPreviews = 4;

// The title is kept in the job and again in its info, so that the info can be passed on to create
// as it stands. Unreadable options become the defaults, so one damaged record does not break the
// whole list.
JobRecord fromRow(const Database::Row& row) {
    JobRecord job;
    job.id = asInt(row[0]);
    job.userId = asInt(row[1]);
    job.created = asInt(row[2]);
    job.document = asText(row[3]);
    job.filename = asText(row[4]);
    job.title = asText(row[5]);
    job.info.pagecount = asInt(row[6]);
    job.info.colored = asInt(row[7]);
    job.info.a3 = asInt(row[8]) != 0;
    job.info.landscape = asInt(row[9]) != 0;
    job.info.title = job.title;
    job.options = JobOptions::fromStored(asText(row[10]));
    return job;
}

} // namespace

Jobs::Jobs(Database& db, DocumentStore& documents)
    : m_db(db)
    , m_documents(documents) {}

std::int64_t Jobs::create(std::int64_t userId, const std::string& document, const std::string& filename,
                          const DocumentInfo& info, JobOptions options, const std::string& origin) {
    // Options can come from outside this document, for example from account defaults or another
    // job, so a range like "5-9" may not fit a file of three pages. Dropping the range selects the
    // whole document instead of failing the upload.
    if (!selectedPageCount(options.range, info.pagecount)) {
        options.range.clear();
    }
    // The options are stored as JSON text, which fromStored reads back. The origin is written but
    // is not among kJobColumns, so a JobRecord does not carry it.
    return m_db.insert("INSERT INTO jobs(user_id, created, document, filename, title, pagecount, colored, a3, "
                       "landscape, options, origin) VALUES(?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
                       {userId, static_cast<std::int64_t>(std::time(nullptr)), document, filename, info.title,
                        info.pagecount, info.colored, std::int64_t{info.a3 ? 1 : 0},
                        std::int64_t{info.landscape ? 1 : 0}, options.toJson().dump(), origin});
}

// The user id is part of the lookup, so callers need no ownership check of their own.
std::optional<JobRecord> Jobs::find(std::int64_t userId, std::int64_t jobId) {
    const auto row = m_db.queryOne(std::string("SELECT ") + kJobColumns + " FROM jobs WHERE id = ? AND user_id = ?",
                                   {jobId, userId});
    if (!row) {
        return std::nullopt;
    }
    return fromRow(*row);
}

bool Jobs::removeRow(std::int64_t userId, std::int64_t jobId) {
    // The result tells whether this call deleted the row. When two requests remove the same job,
    // only the one that gets true goes on to delete the file.
    return m_db.execute("DELETE FROM jobs WHERE id = ? AND user_id = ?", {jobId, userId}) > 0;
}

void Jobs::remove(std::int64_t userId, std::int64_t jobId) {
    const auto job = find(userId, jobId);
    // The record is loaded first because the document name is gone once the row is deleted.
    if (job && removeRow(userId, jobId)) {
        m_documents.remove(job->document);
    }
}

json Jobs::toJson(const JobRecord& job) {
    return {{"id", job.id},
            {"timestamp", job.created},
            {"info",
             {{"filename", job.filename},
              {"title", job.title},
              {"pagecount", job.info.pagecount},
              {"colored", job.info.colored},
              {"a3", job.info.a3},
              {"landscape", job.info.landscape}}},
            {"options", job.options.toJson()}};
}

// Pages count from 0 here, unlike in page ranges, so a document of 3 pages has previews 0 to 2. A
// page outside that, or one that cannot be rendered, gives nullopt.
std::optional<std::string> Jobs::preview(const JobRecord& job, int page) {
    if (page < 0 || page >= job.info.pagecount) {
        return std::nullopt;
    }
    // The first pages are what every client asks for; keep them rendered.
    const auto cached = m_documents.path(job.document).string() + "." + std::to_string(page) + ".jpg";
    // Previews 0 to 3 are looked up beside the document, for instance as the document path plus
    // ".0.jpg". If that file cannot be opened, the page is rendered below.
    if (page < kCachedPreviews) {
        std::ifstream in(cached, std::ios::binary);
        if (in) {
            return std::string(std::istreambuf_iterator<char>(in), {});
        }
    }
    auto jpeg = PdfAnalysis::preview(m_documents.path(job.document), page, m_documents.scratchDir());
    if (jpeg && page < kCachedPreviews) {
        // The image is written under a scratch name and then renamed, so that a request running at
        // the same time does not read a half-written cache file. Two requests may render the same
        // page; the later rename then replaces the earlier file.
        const auto tmp = m_documents.scratchFile(".jpg");
        std::error_code ec;
        try {
            private_files::write(tmp, *jpeg);
            std::filesystem::rename(tmp, cached, ec);
        } catch (const std::exception&) {
            std::filesystem::remove(tmp, ec); // only a cache: the answer goes out anyway
        }
    }
    return jpeg;
}

void Jobs::registerRoutes(httplib::Server& server, Accounts& accounts, UploadQueue& uploads) {
    const auto route = [this, &accounts](SessionRoute handler) {
        return accounts.guard([this, handler](const httplib::Request& req, httplib::Response& res, const Session& s) {
            (this->*handler)(req, res, s);
        });
    };
    server.Get("/api/v1/jobs", route(&Jobs::listJobs));
    server.Delete("/api/v1/jobs", route(&Jobs::deleteAllJobs));
    server.Delete(R"(/api/v1/jobs/(\d+))", route(&Jobs::deleteJob));
    server.Put(R"(/api/v1/jobs/(\d+)/options)", route(&Jobs::putOptions));
    server.Post(R"(/api/v1/jobs/(\d+))",
                accounts.guard([this, &uploads](const httplib::Request& req, httplib::Response& res, const Session& s) {
                    copyJob(req, res, s, uploads);
                }));
    server.Get(R"(/api/v1/jobs/(\d+)/pdf)", route(&Jobs::getPdf));
    server.Get(R"(/api/v1/jobs/(\d+)/preview/(\d+))", route(&Jobs::getPreview));
}

void Jobs::listJobs(const httplib::Request&, httplib::Response& res, const Session& s) {
    json list = json::array();
    for (const auto& row :
         m_db.query(std::string("SELECT ") + kJobColumns + " FROM jobs WHERE user_id = ? ORDER BY id", {s.userId})) {
        list.push_back(toJson(fromRow(row)));
    }
    sendJson(res, 200, list);
}

void Jobs::deleteAllJobs(const httplib::Request&, httplib::Response& res, const Session& s) {
    const auto rows = m_db.transaction([&] {
        auto documents = m_db.query("SELECT document FROM jobs WHERE user_id = ?", {s.userId});
        m_db.execute("DELETE FROM jobs WHERE user_id = ?", {s.userId});
        return documents;
    });
    for (const auto& row : rows) {
        m_documents.remove(asText(row[0]));
    }
    sendEmpty(res, 205);
}

void Jobs::deleteJob(const httplib::Request& req, httplib::Response& res, const Session& s) {
    const auto id = parseId(req.matches[1].str());
    const auto job = id ? find(s.userId, *id) : std::nullopt;
    if (!job || !removeRow(s.userId, job->id)) {
        return sendError(res, 404, "no such job");
    }
    m_documents.remove(job->document);
    sendEmpty(res, 205);
}

void Jobs::putOptions(const httplib::Request& req, httplib::Response& res, const Session& s) {
    const auto id = parseId(req.matches[1].str());
    const auto job = id ? find(s.userId, *id) : std::nullopt;
    if (!job) {
        return sendError(res, 404, "no such job");
    }
    const auto body = parseJson(req.body);
    std::string reason = "the body must be a JSON object of job options";
    const auto options = body ? JobOptions::merged(job->options, *body, &reason) : std::nullopt;
    if (!options) {
        return sendError(res, 400, reason);
    }
    if (!selectedPageCount(options->range, job->info.pagecount)) {
        return sendError(res, 400, "the page range leaves the document");
    }
    m_db.execute("UPDATE jobs SET options = ? WHERE id = ? AND user_id = ?",
                 {options->toJson().dump(), job->id, s.userId});
    sendEmpty(res, 205);
}

void Jobs::copyJob(const httplib::Request& req, httplib::Response& res, const Session& s, UploadQueue& uploads) {
    const auto id = parseId(req.matches[1].str());
    const auto job = id ? find(s.userId, *id) : std::nullopt;
    if (!job) {
        return sendError(res, 404, "no such job");
    }
    const auto image = req.has_param("image") ? parseBool(req.get_param_value("image")) : std::optional<bool>(false);
    if (!image) {
        return sendError(res, 400, "\"image\" must be true or false");
    }
    const std::string document = m_documents.copy(job->document);
    if (*image) {
        // Rasterising takes a while: it runs in the upload queue like an upload.
        uploads.enqueue(s.userId, job->filename, document, job->options, true);
        return sendEmpty(res, 202);
    }
    DocumentInfo info = job->info;
    info.title = job->title;
    create(s.userId, document, job->filename, info, job->options, "copy");
    sendEmpty(res, 200);
}

void Jobs::getPdf(const httplib::Request& req, httplib::Response& res, const Session& s) {
    const auto id = parseId(req.matches[1].str());
    const auto job = id ? find(s.userId, *id) : std::nullopt;
    const auto bytes = job ? m_documents.read(job->document) : std::nullopt;
    if (!bytes) {
        return sendError(res, 404, "no such job");
    }
    res.status = 200;
    res.set_content(*bytes, "application/pdf");
}

void Jobs::getPreview(const httplib::Request& req, httplib::Response& res, const Session& s) {
    const auto id = parseId(req.matches[1].str());
    const auto page = parseDecimal(req.matches[2].str(), 100000);
    const auto job = id ? find(s.userId, *id) : std::nullopt;
    if (!job || !page) {
        return sendError(res, 404, "no such job or page");
    }
    const auto jpeg = preview(*job, static_cast<int>(*page));
    if (!jpeg) {
        return sendError(res, 404, "no such page");
    }
    res.status = 200;
    res.set_content(*jpeg, "image/jpeg");
}

} // namespace quirevo::backend
