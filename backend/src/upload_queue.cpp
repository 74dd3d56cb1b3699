/*
 * Turns uploads into print jobs in two steps. A request checks and stores the document and adds a
 * row to the uploads table; a single worker thread takes the rows in order of their ready time,
 * analyses each document and replaces the row with a job. The table itself is the queue, so
 * start() also picks up rows that are already there. The mutex covers the stop flag and the
 * worker's look at the table, but is released while a document is processed.
 */
#include "upload_queue.h"

#include <cctype>
#include <fstream>
#include <iostream>

#include "accounts.h"
#include "crypto.h"
#include "http_util.h"
#include "jobs.h"
#include "pdf_analysis.h"
#include "private_files.h"

namespace quirevo::backend {

namespace {

// Counted in bytes, so a name with multi-byte characters reaches it with fewer characters.
constexpr std::size_t kMaxFilename = 255;

// Wall-clock time, because the value is stored in the table and must still compare correctly after
// a restart, which a steady clock does not promise.
std::int64_t nowMs() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch())
        .count();
}

// Shapes 32 random hex digits into a version 4 UUID: digit 12 is the version, and digit 16 must be
// one of 8, 9, a or b. The character code picks which: 'f' is 102, 102 % 4 is 2, giving 'a'.
std::string uuid() {
    std::string hex = crypto::randomHex(16);
    hex[12] = '4';
    hex[16] = "89ab"[hex[16] % 4];
    return hex.substr(0, 8) + "-" + hex.substr(8, 4) + "-" + hex.substr(12, 4) + "-" + hex.substr(16, 4) + "-" +
           hex.substr(20);
}

// Strips only the known document extensions, in any case: "Report.PDF" gives "Report", "notes.v2"
// stays whole. A name that starts with its only dot, such as ".pdf", is kept, since nothing would
// be left of it.
std::string withoutExtension(const std::string& filename) {
    const auto dot = filename.rfind('.');
    if (dot == std::string::npos || dot == 0) {
        return filename;
    }
    std::string ext = filename.substr(dot + 1);
    for (auto& c : ext) {
        // std::tolower is undefined for negative values, which a plain char can hold for non-ASCII
        // bytes.
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    return ext == "pdf" || ext == "ps" || ext == "eps" ? filename.substr(0, dot) : filename;
}

} // namespace

// The database, document store and jobs are held by reference and must outlive the worker thread.
UploadQueue::UploadQueue(Database& db, DocumentStore& documents, Jobs& jobs, std::chrono::milliseconds processingDelay)
    : m_db(db)
    , m_documents(documents)
    , m_jobs(jobs)
    , m_delay(processingDelay) {}

UploadQueue::~UploadQueue() {
    stop();
}

// Call once. Assigning to a thread that is still running ends the program, and stop() leaves
// m_stopping set, so a later worker would return at once.
void UploadQueue::start() {
    m_worker = std::thread([this] { work(); });
}

void UploadQueue::stop() {
    {
        // Setting the flag under the lock keeps it from slipping in between the worker's check and
        // its wait, where the wake-up would be lost.
        std::lock_guard lock(m_mutex);
        m_stopping = true;
    }
    m_wake.notify_all();
    // Waits for an upload in progress to finish. The check lets the destructor run after an
    // explicit stop(), or when start() was never called.
    if (m_worker.joinable()) {
        m_worker.join();
    }
}

std::string UploadQueue::cleanFilename(const std::string& name) {
    // Both separators count on every platform: "C:\tmp\a.pdf" gives "a.pdf". A name ending in a
    // separator gives an empty one and so the default.
    const auto slash = name.find_last_of("/\\");
    std::string base = slash == std::string::npos ? name : name.substr(slash + 1);
    std::string out;
    for (const char c : base) {
        const auto u = static_cast<unsigned char>(c);
        // Bytes from 0x80 up pass, which keeps UTF-8 letters intact.
        if (u >= 0x20 && u != 0x7f) {
            out.push_back(c);
        }
    }
    if (out.size() > kMaxFilename) {
        out.resize(kMaxFilename);
        // Do not leave half a UTF-8 sequence at the end.
        while (!out.empty() && (static_cast<unsigned char>(out.back()) & 0xc0) == 0x80) {
            out.pop_back();
        }
        // The loop has removed the continuation bytes, so their lead byte must go as well. A
        // multi-byte character that ended exactly at the limit is dropped too, leaving the name up
        // to four bytes shorter.
        if (!out.empty() && static_cast<unsigned char>(out.back()) >= 0xc0) {
            out.pop_back();
        }
    }
    if (out.empty() || out == "." || out == "..") {
        return "Dokument.pdf";
    }
    return out;
}

std::variant<std::string, int> UploadQueue::intake(const std::string& bytes) {
    switch (PdfAnalysis::sniff(bytes)) {
    case DocumentKind::Other:
        return 415;
    case DocumentKind::Pdf: {
        const std::string document = m_documents.store(bytes);
        // The readability check needs a file, so the document is stored first and removed again
        // when refused.
        if (!PdfAnalysis::isReadablePdf(m_documents.path(document))) {
            m_documents.remove(document);
            return 400;
        }
        return document;
    }
    case DocumentKind::PostScript: {
        const auto input = m_documents.scratchFile(".ps");
        const auto output = m_documents.scratchFile(".pdf");
        private_files::write(input, bytes);
        // Stands for both a failed conversion and an unreadable result.
        std::variant<std::string, int> result = 400;
        if (m_converter.convert(input, output) && PdfAnalysis::isReadablePdf(output)) {
            std::ifstream in(output, std::ios::binary);
            result = m_documents.store(std::string(std::istreambuf_iterator<char>(in), {}));
        }
        // With an error code, a failed clean-up does not throw and the result stands. The input
        // stream has closed by now, at the end of its block.
        std::error_code ec;
        std::filesystem::remove(input, ec);
        std::filesystem::remove(output, ec);
        return result;
    }
    }
    return 415;
}

std::string UploadQueue::enqueue(std::int64_t userId, const std::string& filename, const std::string& document,
                                 const JobOptions& options, bool rasterise) {
    const std::string uid = uuid();
    // The delay is added here, once; the worker only compares the stored time with the clock.
    m_db.insert("INSERT INTO uploads(uid, user_id, filename, document, options, rasterise, ready_at_ms) "
                "VALUES(?, ?, ?, ?, ?, ?, ?)",
                {uid, userId, filename, document, options.toJson().dump(), std::int64_t{rasterise ? 1 : 0},
                 nowMs() + m_delay.count()});
    // Taking the lock orders this wake-up after the worker's look at the table, so it is not lost.
    { std::lock_guard lock(m_mutex); }
    m_wake.notify_all();
    return uid;
}

void UploadQueue::work() {
    std::unique_lock lock(m_mutex);
    while (!m_stopping) {
        const auto next = m_db.queryOne("SELECT seq, uid, user_id, filename, document, options, rasterise, ready_at_ms "
                                        "FROM uploads ORDER BY ready_at_ms, seq LIMIT 1");
        // Without rows there is no time to wait for, so the worker sleeps until enqueue() or
        // stop() wakes it. A spurious wake-up merely repeats the query.
        if (!next) {
            m_wake.wait(lock);
            continue;
        }
        // A row ready at 10500 seen at 10200 waits 300 ms. An earlier wake-up leads back to the
        // query, so a stop or a new row is noticed at once.
        const std::int64_t wait = asInt(next->at(7)) - nowMs();
        if (wait > 0) {
            m_wake.wait_for(lock, std::chrono::milliseconds(wait));
            continue;
        }
        // Analysis can take long; without the unlock enqueue() and stop() would block until it is
        // done.
        lock.unlock();
        try {
            process(*next);
        } catch (const std::exception& e) {
            std::cerr << "upload processing failed: " << e.what() << std::endl;
            // The failed row goes, or the same query would return it first again and hold up the
            // uploads behind it.
            m_db.execute("DELETE FROM uploads WHERE seq = ?", {asInt(next->at(0))});
        }
        lock.lock();
    }
}

void UploadQueue::process(const Database::Row& row) {
    const std::int64_t seq = asInt(row[0]);
    const std::int64_t userId = asInt(row[2]);
    const std::string filename = asText(row[3]);
    std::string document = asText(row[4]);
    const JobOptions options = JobOptions::fromStored(asText(row[5]));
    const bool rasterise = asInt(row[6]) != 0;

    std::string original;
    // From here the image takes the document's place, and the original is kept aside for removal.
    // A failed rasterisation leaves the name empty, which the analysis below treats as a failure.
    if (rasterise) {
        const auto image = PdfAnalysis::rasterise(m_documents.path(document), m_documents.scratchDir());
        original = document;
        document = image ? m_documents.store(*image) : std::string();
    }
    auto info = document.empty() ? std::nullopt : PdfAnalysis::analyse(m_documents.path(document));
    if (!info) {
        std::cerr << "upload " << asText(row[1]) << " could not be analysed and was dropped" << std::endl;
        m_db.execute("DELETE FROM uploads WHERE seq = ?", {seq});
        if (!original.empty()) {
            m_documents.remove(original);
        }
        if (!document.empty()) {
            m_documents.remove(document);
        }
        return;
    }
    if (info->title.empty()) {
        info->title = withoutExtension(filename);
    }
    // One transaction, so the upload leaves the queue and appears as a job together.
    m_db.transaction([&] {
        m_db.execute("DELETE FROM uploads WHERE seq = ?", {seq});
        m_jobs.create(userId, document, filename, *info, options, rasterise ? "image" : "upload");
    });
    // Removed only after the transaction, because until then the row still names this file.
    if (!original.empty()) {
        m_documents.remove(original);
    }
}

void UploadQueue::registerRoutes(httplib::Server& server, Accounts& accounts) {
    server.Get("/api/v1/jobs/queue",
               accounts.guard([this](const httplib::Request&, httplib::Response& res, const Session& s) {
                   json list = json::array();
                   for (const auto& row :
                        m_db.query("SELECT filename, uid FROM uploads WHERE user_id = ? ORDER BY seq", {s.userId})) {
                       list.push_back({{"filename", asText(row[0])}, {"uid", asText(row[1])}});
                   }
                   sendJson(res, 200, list);
               }));

    // The handler keeps a reference to accounts, which must live as long as the server uses the
    // route.
    server.Post("/api/v1/jobs/queue", accounts.guard([this, &accounts](const httplib::Request& req,
                                                                       httplib::Response& res, const Session& s) {
        json overrides = json::object();
        // Only parameters that were sent become overrides; the others keep the user's default
        // options.
        for (const char* key : {"a3", "color"}) {
            if (req.has_param(key)) {
                const auto value = parseBool(req.get_param_value(key));
                if (!value) {
                    return sendError(res, 400, std::string("\"") + key + "\" must be true or false");
                }
                overrides[key] = *value;
            }
        }
        for (const char* key : {"duplex", "copies"}) {
            if (req.has_param(key)) {
                const auto value = parseId(req.get_param_value(key));
                if (!value) {
                    return sendError(res, 400, std::string("\"") + key + "\" must be a whole number");
                }
                overrides[key] = *value;
            }
        }
        std::string reason;
        // The checks above settle only the types; values can still be refused here, with the
        // reason. Doing this before intake() means a request with bad options stores no document.
        const auto options = JobOptions::merged(accounts.defaultOptions(s.userId), overrides, &reason);
        if (!options) {
            return sendError(res, 400, reason);
        }
        const auto stored = intake(req.body);
        if (const auto* status = std::get_if<int>(&stored)) {
            return sendError(res, *status, *status == 415 ? "neither PDF nor PostScript" : "damaged document");
        }
        const std::string filename = cleanFilename(req.has_param("filename") ? req.get_param_value("filename") : "");
        // 202 because the analysis is still to come; the body is the uid, which the queue listing
        // shows too.
        sendJson(res, 202, enqueue(s.userId, filename, std::get<std::string>(stored), *options, false));
    }));
}

} // namespace quirevo::backend
