#pragma once

#include <string>

#include <httplib.h>

namespace quirevo::backend {

class Accounts;
class Jobs;
class Journal;
class Printers;
class UploadQueue;

// Operator calls guarded by "X-Admin-Key": minting top-up codes and simulating the printers.
class Admin final {
public:
    Admin(std::string key, Journal& journal, Printers& printers, Jobs& jobs, UploadQueue& uploads, Accounts& accounts);

    void registerRoutes(httplib::Server& server);

private:
    bool authorised(const httplib::Request& req) const;

    std::string m_key;
    Journal& m_journal;
    Printers& m_printers;
    Jobs& m_jobs;
    UploadQueue& m_uploads;
    Accounts& m_accounts;
};

} // namespace quirevo::backend
