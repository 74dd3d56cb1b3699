/*
 * Limits how many connections one address may hold and how long a client may keep the server
 * waiting. A connection enters through admit, which counts it and sets a deadline. The worker
 * thread then names its connection with a Serving object, and headerRead, answered and
 * closeAfterAnswer find it through that thread-local mark. A watchdog thread shuts down sockets
 * whose deadline has passed, and ended gives the place back. These threads share the two maps, so
 * each access holds m_mutex.
 */
#include "connection_guard.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>

namespace quirevo::backend {

namespace {

// The connection the current worker thread serves (0: none); a worker serves one at a time.
thread_local std::uint64_t t_connection = 0;
// Ids start at 1 in each guard, so the id alone could match a connection of another guard;
// serving() compares both.
thread_local const void* t_guard = nullptr;

} // namespace

namespace {

// When this returns false, address and port keep the values the caller gave them.
bool addressOf(int fd, bool peer, std::string& address, int& port) {
    sockaddr_storage end{};
    socklen_t length = sizeof end;
    if ((peer ? getpeername(fd, reinterpret_cast<sockaddr*>(&end), &length)
              : getsockname(fd, reinterpret_cast<sockaddr*>(&end), &length)) != 0) {
        return false;
    }
    char text[INET6_ADDRSTRLEN] = {};
    if (end.ss_family == AF_INET) {
        const auto* in = reinterpret_cast<const sockaddr_in*>(&end);
        inet_ntop(AF_INET, &in->sin_addr, text, sizeof text);
        port = ntohs(in->sin_port);
    } else if (end.ss_family == AF_INET6) {
        const auto* in6 = reinterpret_cast<const sockaddr_in6*>(&end);
        inet_ntop(AF_INET6, &in6->sin6_addr, text, sizeof text);
        port = ntohs(in6->sin6_port);
    } else {
        return false;
    }
    address = text;
    return true;
}

} // namespace

bool peerOf(int fd, std::string& address, int& port) {
    return addressOf(fd, true, address, port);
}

bool localOf(int fd, std::string& address, int& port) {
    return addressOf(fd, false, address, port);
}

// The watchdog starts running here, before the constructor ends. m_watchdog is declared last in
// the class, so the mutex, the maps and the clock it uses are already built.
ConnectionGuard::ConnectionGuard(ServiceClock clock, ConnectionLimits limits)
    : m_clock(std::move(clock))
    , m_limits(limits)
    , m_watchdog([this] { watch(); }) {}

ConnectionGuard::~ConnectionGuard() {
    {
        const std::lock_guard lock(m_mutex);
        m_stopping = true;
    }
    m_wake.notify_all();
    // The thread uses the members, so it must be over before they are destroyed; destroying a
    // joinable std::thread would also end the program.
    m_watchdog.join();
}

std::optional<std::uint64_t> ConnectionGuard::admit(int fd) {
    Connection connection;
    connection.fd = fd;
    int port = 0;
    if (!peerOf(fd, connection.address, port)) {
        return std::nullopt;
    }
    const std::lock_guard lock(m_mutex);
    // A new address gets an entry of 0 here. With a limit of 32, a count of 31 lets the 32nd
    // connection in and the next one is refused.
    auto& count = m_perAddress[connection.address];
    if (count >= m_limits.perAddress) {
        return std::nullopt;
    }
    ++count;
    connection.deadline = m_clock() + m_limits.requestTime;
    const auto id = m_nextId++;
    m_connections.emplace(id, std::move(connection));
    return id;
}

// An unknown or repeated id changes nothing, so a place is given back once. The call has to come
// before the close: the system may reuse the descriptor number, and the watchdog would then shut
// down a stranger's connection.
void ConnectionGuard::ended(std::uint64_t id) {
    const std::lock_guard lock(m_mutex);
    const auto found = m_connections.find(id);
    if (found == m_connections.end()) {
        return;
    }
    const auto count = m_perAddress.find(found->second.address);
    // Dropping the entry at zero keeps the map from growing with every address that ever
    // connected.
    if (count != m_perAddress.end() && --count->second == 0) {
        m_perAddress.erase(count);
    }
    m_connections.erase(found);
}

ConnectionGuard::Serving::Serving(ConnectionGuard& guard, std::uint64_t id) {
    t_connection = id;
    t_guard = &guard;
}

ConnectionGuard::Serving::~Serving() {
    t_connection = 0;
    t_guard = nullptr;
}

bool ConnectionGuard::serving() const {
    return t_connection != 0 && t_guard == this;
}

void ConnectionGuard::headerRead() {
    if (!serving()) {
        return;
    }
    const std::lock_guard lock(m_mutex);
    if (const auto found = m_connections.find(t_connection); found != m_connections.end()) {
        // Without a deadline the watchdog skips the connection, so the rest of the request and its
        // handling are not timed here.
        found->second.deadline.reset();
    }
}

void ConnectionGuard::answered() {
    if (!serving()) {
        return;
    }
    const std::lock_guard lock(m_mutex);
    if (const auto found = m_connections.find(t_connection); found != m_connections.end()) {
        // With the defaults the next header must be in within 5 + 10 = 15 seconds.
        found->second.deadline = m_clock() + m_limits.keepAlive + m_limits.requestTime;
        if (found->second.closeAfterAnswer) {
            // The answer is written; the client sees it followed by the end of the connection.
            shutdown(found->second.fd, SHUT_WR);
        }
    }
}

void ConnectionGuard::closeAfterAnswer() {
    if (!serving()) {
        return;
    }
    const std::lock_guard lock(m_mutex);
    if (const auto found = m_connections.find(t_connection); found != m_connections.end()) {
        found->second.closeAfterAnswer = true;
    }
}

std::size_t ConnectionGuard::openConnections(const std::string& address) {
    const std::lock_guard lock(m_mutex);
    const auto found = m_perAddress.find(address);
    return found == m_perAddress.end() ? 0 : found->second;
}

void ConnectionGuard::watch() {
    std::unique_lock lock(m_mutex);
    while (!m_stopping) {
        // The wait releases the mutex for the other threads. A spurious wake-up only makes the
        // scan run sooner, and an expired deadline is noticed about 100 ms late at worst.
        m_wake.wait_for(lock, std::chrono::milliseconds(100));
        const auto now = m_clock();
        for (auto& [id, connection] : m_connections) {
            if (!connection.deadline || now < *connection.deadline) {
                continue;
            }
            connection.deadline.reset();
            // The socket stays open until ended() has taken it off this list; ending the
            // connection makes the handshake or the worker's read fail at once.
            shutdown(connection.fd, SHUT_RDWR);
        }
    }
}

} // namespace quirevo::backend
