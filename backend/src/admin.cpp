/*
 * Serves the operator's HTTP routes, which mint codes through the journal and act as a printer
 * towards the job list. Each route checks the admin key first. A simulated scan needs someone to
 * hold the printer: the body goes through the upload intake and PDF analysis and becomes a job of
 * that holder, with the holder's default options.
 */
#include "admin.h"

#include <ctime>

#include "accounts.h"
#include "crypto.h"
#include "http_util.h"
#include "jobs.h"
#include "journal.h"
#include "printers.h"
#include "upload_queue.h"

namespace quirevo::backend {

namespace {

// In cents, so one code is worth at most 1000.00.
constexpr std::int64_t kMaxCodeValue = 100000;

std::string scanName(std::int64_t device) {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char stamp[32];
    // The time is written with hyphens, as 14-05-09, because a colon is not allowed in file names
    // on some systems. The 19 characters fit the buffer with room to spare.
    std::strftime(stamp, sizeof stamp, "%Y-%m-%d %H-%M-%S", &local);
    return "Scan " + std::to_string(device) + " " + stamp + ".pdf";
}

} // namespace

Admin::Admin(std::string key, Journal& journal, Printers& printers, Jobs& jobs, UploadQueue& uploads,
             Accounts& accounts)
    : m_key(std::move(key))
    , m_journal(journal)
    , m_printers(printers)
    , m_jobs(jobs)
    , m_uploads(uploads)
    , m_accounts(accounts) {}

bool Admin::authorised(const httplib::Request& req) const {
    // An empty key switches the admin routes off. Without that test a request lacking the header
    // would match, as its value reads as empty too.
    return !m_key.empty() && crypto::constantTimeEquals(req.get_header_value("X-Admin-Key"), m_key);
}

void Admin::registerRoutes(httplib::Server& server) {
    server.Post("/admin/codes", [this](const httplib::Request& req, httplib::Response& res) {
        if (!authorised(req)) {
            return sendError(res, 401, "admin key required");
        }
        const auto value = req.has_param("value") ? parseId(req.get_param_value("value")) : std::nullopt;
        if (!value || *value < 1 || *value > kMaxCodeValue) {
            return sendError(res, 400, "\"value\" must be cents from 1 to 100000");
        }
        sendJson(res, 200, m_journal.mintCode(*value));
    });

    server.Post(R"(/admin/printers/(\d+)/scan)", [this](const httplib::Request& req, httplib::Response& res) {
        if (!authorised(req)) {
            return sendError(res, 401, "admin key required");
        }
        const auto device = parseId(req.matches[1].str());
        if (!device || !m_printers.exists(*device)) {
            return sendError(res, 404, "no such printer");
        }
        // Determined before the body is taken in, so that a scan nobody can receive is not stored.
        const auto holder = m_printers.lockHolder(*device);
        if (!holder) {
            return sendError(res, 409, "nobody holds this printer");
        }
        const auto stored = m_uploads.intake(req.body);
        // The intake returns either an HTTP status to pass on or the name of the stored document.
        if (const auto* status = std::get_if<int>(&stored)) {
            return sendError(res, *status, *status == 415 ? "neither PDF nor PostScript" : "damaged document");
        }
        const std::string document = std::get<std::string>(stored);
        const std::string filename = scanName(*device);
        auto info = PdfAnalysis::analyse(m_uploads.documentPath(document));
        if (!info) {
            return sendError(res, 400, "damaged document");
        }
        if (info->title.empty()) {
            // Drops the four characters of ".pdf" that scanName appends.
            info->title = filename.substr(0, filename.size() - 4);
        }
        const auto id = m_jobs.create(*holder, document, filename, *info, m_accounts.defaultOptions(*holder), "scan");
        const auto job = m_jobs.find(*holder, id);
        sendJson(res, 201, Jobs::toJson(*job));
    });

    server.Get(R"(/admin/printers/(\d+)/printed)", [this](const httplib::Request& req, httplib::Response& res) {
        if (!authorised(req)) {
            return sendError(res, 401, "admin key required");
        }
        const auto device = parseId(req.matches[1].str());
        if (!device || !m_printers.exists(*device)) {
            return sendError(res, 404, "no such printer");
        }
        sendJson(res, 200, m_printers.printed(*device));
    });
}

} // namespace quirevo::backend
