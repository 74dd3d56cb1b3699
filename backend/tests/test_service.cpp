/*
 * Runs the service inside the test process and talks to it over HTTPS. TestService prepares a data
 * directory, starts the service on a thread of its own and takes both down again; ApiClient
 * connects to its port and trusts the CA file in its directory. The client's larger helpers are
 * built from the plain requests: uploadJob, for example, counts the jobs, uploads and polls until
 * there is one more. Problems are mostly recorded as test failures while an empty value is
 * returned, so a test may run on after one.
 */
#include "test_service.h"

#include <csignal>
#include <cstdlib>

#include <gtest/gtest.h>

namespace quirevo::backend::test {

namespace {

// mkdtemp creates the directory and writes its real name over the X's, hence the writable string
// that is then returned.
std::filesystem::path freshDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "quirevo-backend-test-XXXXXX").string();
    if (!mkdtemp(pattern.data())) {
        throw std::runtime_error("mkdtemp failed");
    }
    return pattern;
}

} // namespace

// The returned function points back to this object, which must therefore outlive whoever calls it.
// Each call counts as one answer, whatever the text.
std::function<void(const std::string&)> AnswerCount::log() {
    return [this](const std::string&) {
        {
            const std::lock_guard lock(m_mutex);
            ++m_count;
        }
        m_changed.notify_all();
    };
}

// The count runs from construction and is not reset, so to wait for a second answer pass 2, not 1.
// If enough answers are already in, this returns at once.
bool AnswerCount::waitFor(std::size_t count) {
    std::unique_lock lock(m_mutex);
    return m_changed.wait_for(lock, std::chrono::seconds(10), [&] { return m_count >= count; });
}

TestService::TestService(TestServiceOptions options, std::filesystem::path dataDir)
    : m_dir(dataDir.empty() ? freshDir() : dataDir) {
    // As the service's own program does: a client gone mid-answer must not end the test.
    std::signal(SIGPIPE, SIG_IGN);
    ServiceConfig config;
    config.dataDir = m_dir;
    config.seedDemo = options.seedDemo;
    config.seedDemoJobs = options.seedDemoJobs;
    if (options.admin) {
        config.adminKey = kAdminKey;
    }
    config.processingDelay = options.processingDelay;
    config.lockTimeout = options.lockTimeout;
    config.requestLog = {};
    // Runs after the defaults are set, so it can override them. It should leave dataDir alone,
    // since m_dir is what dataDir() reports and the destructor deletes.
    if (options.configure) {
        options.configure(config);
    }
    m_service = std::make_unique<Service>(config);
    // Binding happens here and not on the new thread, so port() is valid as soon as the
    // constructor returns.
    m_port = m_service->bind(0);
    m_thread = std::thread([this] { m_service->run(); });
}

TestService::~TestService() {
    stop();
    if (m_ownsDir) {
        // The error code overload keeps a failed removal from throwing out of the destructor.
        std::error_code ec;
        std::filesystem::remove_all(m_dir, ec);
    }
}

// Can be called repeatedly: the first call clears m_service and later ones do nothing. The service
// is destroyed only after the join, because the thread is inside its run() until then.
void TestService::stop() {
    if (m_service) {
        m_service->stop();
        m_thread.join();
        m_service.reset();
    }
}

// Needs a running service, as stop() clears m_service. More connections than `count` also satisfy
// it.
bool TestService::waitForConnections(const std::string& address, std::size_t count) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (m_service->openConnections(address) < count) {
        if (std::chrono::steady_clock::now() > deadline) {
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

// From here on the caller must delete the directory or hand it to another TestService, which then
// deletes it unless released as well.
std::filesystem::path TestService::release() {
    stop();
    m_ownsDir = false;
    return m_dir;
}

ApiClient::ApiClient(int port, const std::filesystem::path& caFile, std::string host)
    : m_client(host, port) {
    m_client.set_ca_cert_path(caFile.string());
    m_client.enable_server_certificate_verification(true);
    m_client.set_keep_alive(true);
    m_client.set_read_timeout(60);
}

ApiClient::ApiClient(const TestService& service)
    : ApiClient(service.port(), service.dataDir() / "ca.pem") {}

// An empty token sends no key header at all, which is how anonymous requests are made.
httplib::Headers ApiClient::withKey(const std::string& token, httplib::Headers headers) {
    if (!token.empty()) {
        headers.emplace("X-Api-Key", token);
    }
    return headers;
}

httplib::Result ApiClient::get(const std::string& path, const std::string& token) {
    return m_client.Get(path, withKey(token));
}

httplib::Result ApiClient::post(const std::string& path, const std::string& token, const std::string& body,
                                const std::string& contentType, httplib::Headers headers) {
    return m_client.Post(path, withKey(token, std::move(headers)), body, contentType);
}

httplib::Result ApiClient::put(const std::string& path, const std::string& token, const std::string& body,
                               const std::string& contentType) {
    return m_client.Put(path, withKey(token), body, contentType);
}

httplib::Result ApiClient::del(const std::string& path, const std::string& token) {
    return m_client.Delete(path, withKey(token));
}

std::string ApiClient::login(const std::string& name, const std::string& password, const std::string& userAgent) {
    httplib::Headers headers{{"User-Agent", userAgent}, {"Accept", "application/json"}};
    headers.emplace(httplib::make_basic_authentication_header(name, password));
    const auto res = m_client.Post("/api/v1/user/tokens", headers, "", "");
    if (!res || res->status != 200) {
        return {};
    }
    // The answer is a JSON string, so parsing strips the quotes around the token.
    return json::parse(res->body).get<std::string>();
}

std::string ApiClient::newUser(const std::string& name, const std::string& password) {
    const auto res = post("/api/v1/user", {}, json{{"name", name}, {"password", password}}.dump());
    EXPECT_TRUE(res && res->status == 204) << "registering " << name;
    return login(name, password);
}

// The query is appended as it stands, so it must bring its own question mark and escaping. Status
// 202 only means the document is queued; use waitForJobs to see the job.
std::string ApiClient::upload(const std::string& token, const std::string& pdf, const std::string& query) {
    const auto res = post("/api/v1/jobs/queue" + query, token, pdf, "application/pdf");
    if (!res || res->status != 202) {
        return {};
    }
    return json::parse(res->body).get<std::string>();
}

// Asks at least once and accepts more than `count` jobs. A request without an answer yields null,
// whose size is 0, so polling goes on, but bodyJson has already recorded a failure.
json ApiClient::waitForJobs(const std::string& token, std::size_t count) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    json jobs;
    do {
        jobs = bodyJson(get("/api/v1/jobs", token));
        if (jobs.size() >= count) {
            return jobs;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    } while (std::chrono::steady_clock::now() < deadline);
    ADD_FAILURE() << "waited in vain for " << count << " jobs, have " << jobs.size();
    return jobs;
}

// Takes the last entry as the new job: with one job before, it waits for two and returns the
// second. Another upload to the same account at the same time could be mistaken for this one.
json ApiClient::uploadJob(const std::string& token, const std::string& pdf, const std::string& query) {
    const auto before = bodyJson(get("/api/v1/jobs", token)).size();
    EXPECT_FALSE(upload(token, pdf, query).empty());
    const auto jobs = waitForJobs(token, before + 1);
    return jobs.empty() ? json() : jobs.back();
}

std::int64_t ApiClient::credit(const std::string& token) {
    return bodyJson(get("/api/v1/journal/credit", token)).get<std::int64_t>();
}

// The code's answer body is sent on unchanged as the body of the booking. ASSERT needs a void
// function and leaves only this one, so the calling test continues after a failure.
void ApiClient::topUp(const std::string& token, std::int64_t cents) {
    const auto code =
        post("/admin/codes?value=" + std::to_string(cents), {}, "", "application/json", {{"X-Admin-Key", kAdminKey}});
    ASSERT_TRUE(code && code->status == 200);
    const auto res = post("/api/v1/journal", token, code->body);
    ASSERT_TRUE(res && res->status == 204);
}

json bodyJson(const httplib::Result& result) {
    if (!result) {
        ADD_FAILURE() << "no answer: " << httplib::to_string(result.error());
        return json();
    }
    // With exceptions off, bad JSON comes back as a discarded value, so the failure can show the
    // body. The status is not looked at.
    auto value = json::parse(result->body, nullptr, false);
    if (value.is_discarded()) {
        ADD_FAILURE() << "not JSON: " << result->body;
        return json();
    }
    return value;
}

} // namespace quirevo::backend::test
