#pragma once

#include <chrono>
#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <string>

#include <httplib.h>

#include "database.h"
#include "http_util.h"
#include "service_clock.h"

namespace quirevo::backend {

class Accounts;
class DocumentStore;
class Jobs;
class Journal;

// Printers, their reservations ("locks") and the prints made on them.
class Printers final {
public:
    enum class LockResult { Locked, Unknown, HeldByOther };

    // Locks run out after `lockTimeout` on `clock`.
    Printers(Database& db, Jobs& jobs, Journal& journal, DocumentStore& documents, std::chrono::seconds lockTimeout,
             ServiceClock clock);

    void registerRoutes(httplib::Server& server, Accounts& accounts);

    void add(std::int64_t device, const std::string& name);
    bool exists(std::int64_t device);
    // The user who holds an unexpired lock of the printer.
    std::optional<std::int64_t> lockHolder(std::int64_t device);
    LockResult lock(std::int64_t device, std::int64_t userId, std::string* reservation = nullptr);
    // The jobs printed on the device, oldest first.
    json printed(std::int64_t device);

private:
    struct Reservation {
        std::int64_t userId = 0;
        std::string id;
        std::chrono::steady_clock::time_point expires;
    };

    // Status of a print request: 202 or the refusal.
    int print(std::int64_t device, std::int64_t userId, std::int64_t jobId);

    Database& m_db;
    Jobs& m_jobs;
    Journal& m_journal;
    DocumentStore& m_documents;
    std::chrono::seconds m_lockTimeout;
    ServiceClock m_clock;
    std::mutex m_lockMutex;
    std::map<std::int64_t, Reservation> m_locks;
};

} // namespace quirevo::backend
