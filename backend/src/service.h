#pragma once

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "connection_guard.h"
#include "login_throttle.h"
#include "service_clock.h"

namespace quirevo::backend {

void logToStandardError(const std::string& line);

struct ServiceConfig {
    std::filesystem::path dataDir;
    // Without a key the admin interface does not exist.
    std::optional<std::string> adminKey;
    bool seedDemo = false;
    // The demo account's first run also gets a few jobs (tests start from an empty list).
    bool seedDemoJobs = false;
    std::chrono::milliseconds processingDelay{1000};
    std::chrono::seconds lockTimeout{120};
    // One line per answer, after it is written: method, path and status. Empty: no access log.
    std::function<void(const std::string& line)> requestLog = logToStandardError;
    ServiceClock clock = realClock();
    LoginThrottleSettings loginThrottle;
    ConnectionLimits connections;
    std::size_t maxBodyBytes = 64 * 1024 * 1024;
    // All header lines of one request together.
    std::size_t maxHeaderBytes = 16 * 1024;
};

// The whole service: data directory, certificates, HTTPS server and upload worker.
class Service final {
public:
    explicit Service(ServiceConfig config);
    ~Service();
    Service(const Service&) = delete;
    Service& operator=(const Service&) = delete;

    // Binds 127.0.0.1:port (0 picks a free port) and returns the port.
    int bind(int port);
    // Serves until stop(); connections made after bind() wait in the backlog until then.
    void run();
    void stop();

    // Connections the address holds at the moment.
    std::size_t openConnections(const std::string& address);

private:
    struct Parts;
    std::unique_ptr<Parts> m_parts;
};

} // namespace quirevo::backend
