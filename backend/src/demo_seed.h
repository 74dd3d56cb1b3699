#pragma once

namespace quirevo::backend {

class Accounts;
class DocumentStore;
class Jobs;
class Journal;
class Printers;

// The demo account, its jobs and the printers of a newcomer's first run; adds only what is missing.
class DemoSeed final {
public:
    static constexpr const char* kName = "demo";
    static constexpr const char* kPassword = "demo1234";
    static constexpr long long kPin = 1234;
    static constexpr long long kCard = 81234567;

    // Without `jobs` the account starts with an empty job list.
    static void apply(Accounts& accounts, Journal& journal, Printers& printers, Jobs* jobs, DocumentStore& documents);
};

} // namespace quirevo::backend
