#include "printers.h"

#include <ctime>

#include "accounts.h"
#include "crypto.h"
#include "document_store.h"
#include "jobs.h"
#include "journal.h"
#include "pricing.h"

namespace quirevo::backend {

Printers::Printers(Database& db, Jobs& jobs, Journal& journal, DocumentStore& documents,
                   std::chrono::seconds lockTimeout, ServiceClock clock)
    : m_db(db)
    , m_jobs(jobs)
    , m_journal(journal)
    , m_documents(documents)
    , m_lockTimeout(lockTimeout)
    , m_clock(std::move(clock)) {}

void Printers::add(std::int64_t device, const std::string& name) {
    // OR IGNORE skips an insert that would break a uniqueness constraint, so the row already there
    // keeps its name.
    m_db.execute("INSERT OR IGNORE INTO printers(device, name) VALUES(?, ?)", {device, name});
}

bool Printers::exists(std::int64_t device) {
    return m_db.queryOne("SELECT 1 FROM printers WHERE device = ?", {device}).has_value();
}

std::optional<std::int64_t> Printers::lockHolder(std::int64_t device) {
    std::lock_guard lock(m_lockMutex);
    const auto it = m_locks.find(device);
    if (it == m_locks.end() || it->second.expires <= m_clock()) {
        return std::nullopt;
    }
    return it->second.userId;
}

Printers::LockResult Printers::lock(std::int64_t device, std::int64_t userId, std::string* reservation) {
    if (!exists(device)) {
        return LockResult::Unknown;
    }
    std::lock_guard lock(m_lockMutex);
    const auto now = m_clock();
    const auto it = m_locks.find(device);
    const bool live = it != m_locks.end() && it->second.expires > now;
    if (live && it->second.userId != userId) {
        return LockResult::HeldByOther;
    }
    Reservation& entry = m_locks[device];
    if (!live) {
        entry = {userId, crypto::randomHex(16), now};
    }
    // A renewal keeps the reservation id and pushes the expiry out again.
    entry.expires = now + m_lockTimeout;
    if (reservation) {
        *reservation = entry.id;
    }
    return LockResult::Locked;
}

// Refuses with 404 for an unknown printer or job, 423 for a printer reserved by another user and
// 402 for too little credit. The lambda's return value becomes the status, so refusals inside it
// come before the first change to the database.
int Printers::print(std::int64_t device, std::int64_t userId, std::int64_t jobId) {
    if (!exists(device)) {
        return 404;
    }
    const auto job = m_jobs.find(userId, jobId);
    if (!job) {
        return 404;
    }
    const auto holder = lockHolder(device);
    // A reservation is not required: a free printer and the user's own reservation both let the
    // print go on.
    if (holder && *holder != userId) {
        return 423;
    }
    const std::int64_t price = printPrice(job->info.pagecount, job->info.colored, job->options, std::time(nullptr));
    const int status = m_db.transaction([&] {
        // Checked again inside the transaction: two prints of the same job must not both pass.
        if (!m_jobs.find(userId, jobId)) {
            return 404;
        }
        // Credit equal to the price is enough: 50 against a price of 50 passes, 49 is refused.
        if (m_journal.credit(userId) < price) {
            return 402;
        }
        const std::string name = job->options.displayname.empty() ? job->title : job->options.displayname;
        m_journal.book(userId, -price, "Druck: " + name + " auf Drucker " + std::to_string(device));
        // Name, options and price are copied into the print's own row, so the list of prints can
        // still show them once the job row is gone.
        m_db.insert("INSERT INTO prints(device, job_id, user_id, title, options, price, created) "
                    "VALUES(?, ?, ?, ?, ?, ?, ?)",
                    {device, jobId, userId, name, job->options.toJson().dump(), price,
                     static_cast<std::int64_t>(std::time(nullptr))});
        if (!job->options.keep) {
            m_jobs.removeRow(userId, jobId);
        }
        return 202;
    });
    // Files do not roll back with a transaction, so the document goes only after 202; a refused or
    // failed print leaves the job its file.
    if (status == 202 && !job->options.keep) {
        m_documents.remove(job->document);
    }
    return status;
}

json Printers::printed(std::int64_t device) {
    json list = json::array();
    // The LEFT JOIN keeps prints whose user row no longer exists; an inner join would hide them.
    for (const auto& row : m_db.query("SELECT p.job_id, u.name, p.user_id, p.title, p.options, p.price, p.created "
                                      "FROM prints p LEFT JOIN users u ON u.id = p.user_id "
                                      "WHERE p.device = ? ORDER BY p.id",
                                      {device})) {
        // With exceptions switched off, unreadable options give a discarded value, shown below as
        // an empty object, and the rest of the list still comes out.
        const auto options = json::parse(asText(row[4]), nullptr, false);
        list.push_back({{"id", asInt(row[0])},
                        {"owner", asText(row[1])},
                        {"user_id", asInt(row[2])},
                        {"title", asText(row[3])},
                        {"options", options.is_discarded() ? json::object() : options},
                        {"price", asInt(row[5])},
                        {"timestamp", asInt(row[6])}});
    }
    return list;
}

void Printers::registerRoutes(httplib::Server& server, Accounts& accounts) {
    server.Post(R"(/api/v1/printers/(\d+)/queue)",
                accounts.guard([this](const httplib::Request& req, httplib::Response& res, const Session& s) {
                    const auto device = parseId(req.matches[1].str());
                    if (!device || !exists(*device)) {
                        return sendError(res, 404, "no such printer");
                    }
                    if (req.has_param("id")) {
                        const auto jobId = parseId(req.get_param_value("id"));
                        if (!jobId) {
                            return sendError(res, 400, "\"id\" must be a job id");
                        }
                        const int status = print(*device, s.userId, *jobId);
                        switch (status) {
                        case 202:
                            return sendEmpty(res, 202);
                        case 402:
                            return sendError(res, 402, "credit too low");
                        case 423:
                            return sendError(res, 423, "printer reserved by another user");
                        default:
                            return sendError(res, 404, "no such job");
                        }
                    }
                    std::string reservation;
                    switch (lock(*device, s.userId, &reservation)) {
                    case LockResult::Locked:
                        return sendJson(res, 202, reservation);
                    case LockResult::HeldByOther:
                        return sendError(res, 423, "printer reserved by another user");
                    case LockResult::Unknown:
                        return sendError(res, 404, "no such printer");
                    }
                }));

    server.Delete(R"(/api/v1/printers/(\d+)/queue)",
                  accounts.guard([this](const httplib::Request& req, httplib::Response& res, const Session& s) {
                      const auto device = parseId(req.matches[1].str());
                      if (!device || !exists(*device)) {
                          return sendError(res, 404, "no such printer");
                      }
                      std::lock_guard lock(m_lockMutex);
                      const auto it = m_locks.find(*device);
                      if (it != m_locks.end() && it->second.expires > m_clock() && it->second.userId != s.userId) {
                          return sendError(res, 423, "printer reserved by another user");
                      }
                      if (it != m_locks.end()) {
                          m_locks.erase(it);
                      }
                      sendEmpty(res, 205);
                  }));
}

} // namespace quirevo::backend
