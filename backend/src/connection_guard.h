#pragma once

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

#include <httplib.h>

#include "service_clock.h"

namespace quirevo::backend {

struct ConnectionLimits {
    // Every open connection holds a worker, idle ones included: 50 clients polling every second
    // keep well over a hundred connections open.
    std::size_t threads = 256;
    std::size_t perAddress = 32;
    // A request's header must be in this long after the connection opens, or after the previous
    // answer plus the keep-alive wait; a slow client is cut off then instead of holding a worker.
    std::chrono::seconds requestTime{10};
    // Short, as with any server that gives each connection a thread: an idle connection blocks
    // a worker that a waiting client could use.
    std::chrono::seconds keepAlive{5};
};

// Bounds what one client can hold of the server: connections per address (refused in the TLS
// handshake, before any worker time is spent on them) and the time to send a request's header.
class ConnectionGuard final {
public:
    ConnectionGuard(ServiceClock clock, ConnectionLimits limits);
    ~ConnectionGuard();
    ConnectionGuard(const ConnectionGuard&) = delete;
    ConnectionGuard& operator=(const ConnectionGuard&) = delete;

    // Hooks the server's TLS handshake and worker pool.
    void install(httplib::SSLServer& server);
    // On the worker thread: the request's header is in, or its answer is out.
    void headerRead();
    void answered();
    // On the worker thread: ends the connection once the answer is out, for requests whose rest
    // was left unread.
    void closeAfterAnswer();

    std::size_t openConnections(const std::string& address);

private:
    struct Connection {
        int fd = -1;
        std::string address;
        int peerPort = 0;
        std::optional<std::chrono::steady_clock::time_point> deadline;
        bool closeAfterAnswer = false;
    };
    class Pool;

    static int onClientHello(void* ssl, int* alert, void* self);
    bool admit(int fd);
    void connectionEnded();
    void watch();

    ServiceClock m_clock;
    ConnectionLimits m_limits;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    bool m_stopping = false;
    std::uint64_t m_nextId = 1;
    std::map<std::uint64_t, Connection> m_connections;
    std::map<std::string, std::size_t> m_perAddress;
    std::thread m_watchdog;
};

} // namespace quirevo::backend
