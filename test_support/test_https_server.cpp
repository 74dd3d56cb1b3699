#include "test_https_server.h"

#include <httplib.h>

namespace quirevo::test {

namespace {

// The sizes are compared first because std::equal reads as many characters of b as a has. The
// casts matter because std::tolower is undefined for negative char values.
bool equalIgnoringCase(const std::string& a, const std::string& b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}

} // namespace

// Scans all headers because the map's keys are case-sensitive: "Accept" and "accept" would be
// separate entries.
std::size_t TestHttpsServer::Received::headerCount(const std::string& name) const {
    std::size_t count = 0;
    for (const auto& [key, value] : headers) {
        count += equalIgnoringCase(key, name) ? 1 : 0;
    }
    return count;
}

// Returns the first match, and an empty string both for a missing header and for an empty one;
// headerCount() tells these apart.
std::string TestHttpsServer::Received::header(const std::string& name) const {
    for (const auto& [key, value] : headers) {
        if (equalIgnoringCase(key, name)) {
            return value;
        }
    }
    return {};
}

TestHttpsServer::TestHttpsServer(const TestCertificates& certificates, ServerIdentity identity)
    : m_server(std::make_unique<httplib::SSLServer>(certificates.serverCertFile(identity).toLocal8Bit().constData(),
                                                    certificates.serverKeyFile().toLocal8Bit().constData())) {
    m_server->set_keep_alive_max_count(1000);
    m_server->set_keep_alive_timeout(30);
    // One handler for every request, so that each is recorded with its body before it is answered.
    const auto answering = [this](const httplib::Request& request, httplib::Response& response) {
        answer(request, response);
    };
    m_server->Get(".*", answering);
    m_server->Post(".*", answering);
    m_server->Put(".*", answering);
    m_server->Patch(".*", answering);
    m_server->Delete(".*", answering);
    // Bodies are read here rather than by the library, at the pace a test may set.
    const auto reading = [this](const httplib::Request& request, httplib::Response& response,
                                const httplib::ContentReader& read) {
        std::size_t slowBytes = 0;
        std::size_t piece = 0;
        std::chrono::milliseconds pause{0};
        {
            std::lock_guard lock(m_mutex);
            slowBytes = m_slowBytes;
            piece = m_piece;
            pause = m_pause;
        }
        httplib::Request whole = request;
        read([&](const char* data, std::size_t length) {
            const std::size_t before = whole.body.size();
            whole.body.append(data, length);
            if (piece > 0 && before < slowBytes && before / piece != whole.body.size() / piece) {
                std::this_thread::sleep_for(pause);
            }
            return true;
        });
        answer(whole, response);
    };
    m_server->Post(".*", reading);
    m_server->Put(".*", reading);
    m_server->Patch(".*", reading);
    m_port = m_server->bind_to_any_port("127.0.0.1");
    m_thread = std::thread([this] { m_server->listen_after_bind(); });
    while (!m_server->is_running()) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

TestHttpsServer::~TestHttpsServer() {
    // stop() makes the listening call return; without it, join() would wait forever.
    m_server->stop();
    m_thread.join();
}

void TestHttpsServer::route(const std::string& method, const std::string& pattern, Handler handler) {
    std::lock_guard lock(m_mutex);
    m_routes.push_back(Route{method, std::regex(pattern), std::move(handler)});
}

void TestHttpsServer::readBodiesSlowly(std::size_t slowBytes, std::size_t piece, std::chrono::milliseconds pause) {
    std::lock_guard lock(m_mutex);
    m_slowBytes = slowBytes;
    m_piece = piece;
    m_pause = pause;
}

void TestHttpsServer::answer(const httplib::Request& request, httplib::Response& response) {
    record(request);
    // The handler is copied and called outside the lock, so it may call received() or route()
    // without deadlock, and a slow one does not hold up other requests.
    Handler handler;
    {
        std::lock_guard lock(m_mutex);
        for (const auto& r : m_routes) {
            // regex_match needs the whole path to match: "/jobs" does not cover "/jobs/7". An
            // earlier route wins over a later one.
            if (r.method == request.method && std::regex_match(request.path, r.pattern)) {
                handler = r.handler;
                break;
            }
        }
    }
    if (handler) {
        handler(request, response);
    } else {
        response.set_content("ok", "text/plain");
    }
}

void TestHttpsServer::record(const httplib::Request& request) {
    std::lock_guard lock(m_mutex);
    m_received.push_back(Received{request.method,
                                  request.target,
                                  {request.headers.begin(), request.headers.end()},
                                  request.body,
                                  request.remote_port});
}

std::vector<TestHttpsServer::Received> TestHttpsServer::received() const {
    // Returns a copy made under the lock, so the caller can walk it while requests still arrive.
    std::lock_guard lock(m_mutex);
    return m_received;
}

} // namespace quirevo::test
