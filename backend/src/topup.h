#pragma once

#include <atomic>
#include <string>

#include <httplib.h>

#include "database.h"

namespace quirevo::backend {

class Journal;

// The top-up service: payment links and a small payment page that ends on a success or cancel address.
class TopUp final {
public:
    TopUp(Database& db, Journal& journal);

    void registerRoutes(httplib::Server& server);
    void setPort(int port) { m_port = port; }

private:
    void createPayment(const httplib::Request& req, httplib::Response& res);
    void showPayment(const httplib::Request& req, httplib::Response& res);
    // The success or cancel address: `state` is "success" or "cancelled".
    void endPayment(const httplib::Request& req, httplib::Response& res, const std::string& state);
    std::string baseAddress(const httplib::Request& req) const;
    // Moves a pending payment to `state`; true when it was pending, so a payment books at most once.
    bool settle(const std::string& paymentId, const std::string& state, std::int64_t* userId, std::int64_t* amount);

    Database& m_db;
    Journal& m_journal;
    std::atomic<int> m_port = 0;
};

} // namespace quirevo::backend
