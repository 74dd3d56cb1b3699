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

#include "service_clock.h"

namespace quirevo::backend {

struct ConnectionLimits {
    // Every open connection holds a worker, idle ones included: 50 clients polling every second
    // keep well over a hundred connections open. Handshakes hold none.
    std::size_t threads = 256;
    std::size_t perAddress = 32;
    // The TLS handshake and a request's header must be in this long after the connection opens,
    // or the header after the previous answer plus the keep-alive wait; a slow client is cut off
    // then instead of holding a worker or a place.
    std::chrono::seconds requestTime{10};
    // Short, as with any server that gives each connection a thread: an idle connection blocks
    // a worker that a waiting client could use.
    std::chrono::seconds keepAlive{5};
};

// The address and port of a socket's peer, or of its own end.
bool peerOf(int fd, std::string& address, int& port);
bool localOf(int fd, std::string& address, int& port);

// Bounds what one client can hold of the server: connections per address, counted from the
// moment they are accepted, and the time to finish the handshake and send a request's header.
class ConnectionGuard final {
public:
    ConnectionGuard(ServiceClock clock, ConnectionLimits limits);
    ~ConnectionGuard();
    ConnectionGuard(const ConnectionGuard&) = delete;
    ConnectionGuard& operator=(const ConnectionGuard&) = delete;

    // A new connection: its id, or nullopt when its address already holds its share. Its deadline
    // starts now.
    std::optional<std::uint64_t> admit(int fd);
    // Before the socket is closed.
    void ended(std::uint64_t id);

    // Marks the calling worker thread as serving the connection while it lives.
    class Serving final {
    public:
        Serving(ConnectionGuard& guard, std::uint64_t id);
        ~Serving();
        Serving(const Serving&) = delete;
        Serving& operator=(const Serving&) = delete;
    };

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
        std::optional<std::chrono::steady_clock::time_point> deadline;
        bool closeAfterAnswer = false;
    };

    bool serving() const;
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
