#pragma once

#include <cstdint>
#include <ctime>
#include <string>

#include <httplib.h>

#include "database.h"

namespace quirevo::backend {

class Accounts;

// Bookings of every account; the credit is their sum.
class Journal final {
public:
    explicit Journal(Database& db);

    void registerRoutes(httplib::Server& server, Accounts& accounts);

    std::int64_t credit(std::int64_t userId);
    // Call inside the caller's transaction when the booking belongs to a larger change.
    void book(std::int64_t userId, std::int64_t value, const std::string& description, bool withoutReceipt = false,
              std::int64_t adminId = 0, std::time_t when = 0);
    // A new single-use top-up code worth `cents`; only its hash is stored.
    std::string mintCode(std::int64_t cents);
    bool redeem(std::int64_t userId, const std::string& code);

    static std::string formatMoney(std::int64_t cents);

private:
    Database& m_db;
};

} // namespace quirevo::backend
