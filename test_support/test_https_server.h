#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <regex>
#include <thread>
#include <vector>

#include "test_certificates.h"

namespace httplib {
class SSLServer;
struct Request;
struct Response;
} // namespace httplib

namespace quirevo::test {

// An HTTPS server on 127.0.0.1 in a thread of its own that keeps every request it received.
class TestHttpsServer {
public:
    struct Received {
        std::string method;
        std::string target; // path and query exactly as sent
        std::multimap<std::string, std::string> headers;
        std::string body;
        int remotePort = 0;

        std::size_t headerCount(const std::string& name) const;
        std::string header(const std::string& name) const;
    };
    using Handler = std::function<void(const httplib::Request&, httplib::Response&)>;

    // Serves with `certificates`; every request is answered 200 "ok" unless a route says otherwise.
    explicit TestHttpsServer(const TestCertificates& certificates, ServerIdentity identity = ServerIdentity::Valid);
    ~TestHttpsServer();
    TestHttpsServer(const TestHttpsServer&) = delete;
    TestHttpsServer& operator=(const TestHttpsServer&) = delete;

    // `pattern` is a regular expression for the whole path; the first matching route answers.
    void route(const std::string& method, const std::string& pattern, Handler handler);
    // Takes in the first `slowBytes` of every later request body with a pause after each `piece`
    // (a slow line), the rest at full speed.
    void readBodiesSlowly(std::size_t slowBytes, std::size_t piece, std::chrono::milliseconds pause);
    int port() const { return m_port; }
    QString host() const { return QStringLiteral("localhost:%1").arg(m_port); }
    std::vector<Received> received() const;

private:
    void answer(const httplib::Request& request, httplib::Response& response);
    void record(const httplib::Request& request);

    std::unique_ptr<httplib::SSLServer> m_server;
    std::thread m_thread;
    int m_port = 0;
    mutable std::mutex m_mutex;
    std::vector<Received> m_received;
    struct Route {
        std::string method;
        std::regex pattern;
        Handler handler;
    };
    std::vector<Route> m_routes;
    std::size_t m_slowBytes = 0;
    std::size_t m_piece = 0;
    std::chrono::milliseconds m_pause{0};
};

} // namespace quirevo::test
