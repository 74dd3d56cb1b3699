#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

#include <httplib.h>
#include <nlohmann/json.hpp>

#include "service.h"

namespace quirevo::backend::test {

using nlohmann::json;

inline constexpr const char* kAdminKey = "test-admin-key";

struct TestServiceOptions {
    bool seedDemo = true;
    bool seedDemoJobs = false;
    bool admin = true;
    std::chrono::milliseconds processingDelay{50};
    std::chrono::seconds lockTimeout{120};
    // Changes the configuration before the service starts (limits, clock).
    std::function<void(ServiceConfig&)> configure;
};

// A clock that moves only when told to; the service reads it from its worker threads.
class FakeServiceClock {
public:
    ServiceClock clock() {
        return [this] { return std::chrono::steady_clock::time_point(std::chrono::nanoseconds(m_nanos.load())); };
    }
    void advance(std::chrono::nanoseconds by) { m_nanos += by.count(); }

private:
    std::atomic<std::int64_t> m_nanos{std::chrono::nanoseconds(std::chrono::hours(1000)).count()};
};

// Counts the answers the service has finished. A client reads an answer before the service is
// done with it, so a test that moves the clock after an answer waits for it here first.
class AnswerCount {
public:
    std::function<void(const std::string&)> log();
    // False if fewer than `count` answers are out within 10 s.
    bool waitFor(std::size_t count);

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::size_t m_count = 0;
};

// The real service in-process on a free port with its own data directory.
class TestService {
public:
    explicit TestService(TestServiceOptions options = {}, std::filesystem::path dataDir = {});
    ~TestService();

    void stop();
    int port() const { return m_port; }
    const std::filesystem::path& dataDir() const { return m_dir; }
    // True once the address holds `count` connections, false after 10 s without.
    bool waitForConnections(const std::string& address, std::size_t count);
    // Keeps the directory when the service goes, for a restart on the same data.
    std::filesystem::path release();

private:
    std::filesystem::path m_dir;
    bool m_ownsDir = true;
    std::unique_ptr<Service> m_service;
    std::thread m_thread;
    int m_port = 0;
};

// HTTPS client that trusts only the service's own CA.
class ApiClient {
public:
    ApiClient(int port, const std::filesystem::path& caFile, std::string host = "localhost");
    explicit ApiClient(const TestService& service);

    httplib::Result get(const std::string& path, const std::string& token = {});
    httplib::Result post(const std::string& path, const std::string& token = {}, const std::string& body = {},
                         const std::string& contentType = "application/json", httplib::Headers headers = {});
    httplib::Result put(const std::string& path, const std::string& token, const std::string& body,
                        const std::string& contentType = "application/json");
    httplib::Result del(const std::string& path, const std::string& token = {});

    // The token of a login with Basic authorization, or empty.
    std::string login(const std::string& name, const std::string& password,
                      const std::string& userAgent = "QuirevoTest/1");
    // Registers the user (once) and logs in.
    std::string newUser(const std::string& name, const std::string& password = "secret-pw");
    // Posts the document; the uid, or empty.
    std::string upload(const std::string& token, const std::string& pdf,
                       const std::string& query = "?filename=test.pdf");
    // Waits until the account has `count` jobs and returns the list.
    json waitForJobs(const std::string& token, std::size_t count);
    // Uploads and waits for the job; returns it.
    json uploadJob(const std::string& token, const std::string& pdf, const std::string& query = "?filename=test.pdf");
    std::int64_t credit(const std::string& token);
    // Books `cents` on the account through a top-up code.
    void topUp(const std::string& token, std::int64_t cents);

private:
    static httplib::Headers withKey(const std::string& token, httplib::Headers headers = {});
    httplib::SSLClient m_client;
};

json bodyJson(const httplib::Result& result);

} // namespace quirevo::backend::test
