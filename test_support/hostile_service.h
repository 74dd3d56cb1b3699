#pragma once

#include <QString>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include <openssl/types.h>

#include "test_certificates.h"

namespace quirevo::test {

// An HTTPS server on 127.0.0.1 that answers each request with whatever bytes a test scripts,
// down to resetting the connection in the middle of its headers. Every connection runs in a
// thread of its own and ends after one exchange.
class HostileService {
public:
    struct Request {
        std::string method;
        std::string target; // path and query exactly as sent
        std::multimap<std::string, std::string> headers;
        std::string body;

        std::string header(const std::string& name) const; // case-insensitive; empty when absent
        std::string path() const { return target.substr(0, target.find('?')); }
    };

    // One request and the raw connection to answer it on. Every write reports whether the
    // client is still there; a script stops when it is not.
    class Exchange {
    public:
        const Request& request() const { return m_request; }
        HostileService& service() { return m_service; }

        bool send(std::string_view bytes);
        // Writes one byte per `interval`.
        bool trickle(std::string_view bytes, std::chrono::milliseconds interval);
        // A status line, the headers (each ending in CRLF), "Connection: close" and, unless
        // `headers` names one, a Content-Length that fits the body; then the body.
        bool answer(int status, std::string_view body, std::string_view headers = {},
                    std::string_view reason = "Hostile");
        // Waits, or ends early with false when the service stops.
        bool pause(std::chrono::milliseconds duration);
        // Drops the connection with a TCP reset instead of a closing handshake.
        void reset();

    private:
        friend class HostileService;
        Exchange(HostileService& service, SSL* ssl, int fd, Request request);

        HostileService& m_service;
        SSL* m_ssl;
        int m_fd;
        Request m_request;
        bool m_reset = false;
    };

    using Script = std::function<void(Exchange&)>;

    // Until a script is set, every request gets 200 and an empty JSON object.
    explicit HostileService(const TestCertificates& certificates);
    ~HostileService();
    HostileService(const HostileService&) = delete;
    HostileService& operator=(const HostileService&) = delete;

    // Connections from now on show `identity` and are answered by `script`. Resets the counts.
    void misbehave(ServerIdentity identity, Script script);

    int port() const { return m_port; }
    QString host() const { return QStringLiteral("localhost:%1").arg(m_port); }
    std::vector<Request> received() const;
    // Bytes written to clients since the last misbehave().
    std::uint64_t bytesSent() const { return m_bytesSent.load(); }
    bool stopping() const { return m_stopping.load(); }

private:
    void acceptLoop();
    void serve(int fd);
    bool write(SSL* ssl, std::string_view bytes);
    SSL_CTX* contextFor(ServerIdentity identity) const;

    std::map<ServerIdentity, SSL_CTX*> m_contexts;
    int m_listener = -1;
    int m_port = 0;
    std::thread m_acceptor;
    std::atomic<bool> m_stopping{false};
    std::atomic<std::uint64_t> m_bytesSent{0};

    mutable std::mutex m_mutex;
    std::condition_variable m_wake;
    ServerIdentity m_identity = ServerIdentity::Valid;
    Script m_script;
    std::vector<Request> m_received;
    struct Connection {
        std::thread thread;
        std::shared_ptr<std::atomic<bool>> done;
    };
    std::vector<Connection> m_connections;
    std::vector<int> m_openSockets;
};

} // namespace quirevo::test
