#include "connection_guard.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <openssl/ssl.h>
#include <sys/socket.h>

namespace quirevo::backend {

namespace {

// The connection the current worker thread serves (0: none); a worker serves one at a time.
thread_local std::uint64_t t_connection = 0;
thread_local const void* t_guard = nullptr;

bool peerOf(int fd, std::string& address, int& port) {
    sockaddr_storage peer{};
    socklen_t length = sizeof peer;
    if (getpeername(fd, reinterpret_cast<sockaddr*>(&peer), &length) != 0) {
        return false;
    }
    char text[INET6_ADDRSTRLEN] = {};
    if (peer.ss_family == AF_INET) {
        const auto* in = reinterpret_cast<const sockaddr_in*>(&peer);
        inet_ntop(AF_INET, &in->sin_addr, text, sizeof text);
        port = ntohs(in->sin_port);
    } else if (peer.ss_family == AF_INET6) {
        const auto* in6 = reinterpret_cast<const sockaddr_in6*>(&peer);
        inet_ntop(AF_INET6, &in6->sin6_addr, text, sizeof text);
        port = ntohs(in6->sin6_port);
    } else {
        return false;
    }
    address = text;
    return true;
}

} // namespace

// The worker pool, telling the guard when a worker is done with its connection.
class ConnectionGuard::Pool final : public httplib::TaskQueue {
public:
    Pool(ConnectionGuard& guard, std::size_t threads)
        : m_guard(guard)
        , m_pool(threads) {}

    void enqueue(std::function<void()> fn) override {
        m_pool.enqueue([this, fn = std::move(fn)] {
            fn();
            m_guard.connectionEnded();
        });
    }
    void shutdown() override { m_pool.shutdown(); }

private:
    ConnectionGuard& m_guard;
    httplib::ThreadPool m_pool;
};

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
    m_watchdog.join();
}

void ConnectionGuard::install(httplib::SSLServer& server) {
    server.new_task_queue = [this] { return new Pool(*this, m_limits.threads); };
    SSL_CTX_set_client_hello_cb(
        server.ssl_context(), [](SSL* ssl, int* alert, void* self) { return onClientHello(ssl, alert, self); }, this);
}

int ConnectionGuard::onClientHello(void* ssl, int* alert, void* self) {
    auto& guard = *static_cast<ConnectionGuard*>(self);
    if (guard.admit(SSL_get_fd(static_cast<SSL*>(ssl)))) {
        return SSL_CLIENT_HELLO_SUCCESS;
    }
    *alert = SSL_AD_HANDSHAKE_FAILURE;
    return SSL_CLIENT_HELLO_ERROR;
}

bool ConnectionGuard::admit(int fd) {
    if (t_connection != 0 && t_guard == this) {
        return true; // a second hello on the same connection (TLS 1.3 retry)
    }
    Connection connection;
    connection.fd = fd;
    if (!peerOf(fd, connection.address, connection.peerPort)) {
        return false;
    }
    const std::lock_guard lock(m_mutex);
    auto& count = m_perAddress[connection.address];
    if (count >= m_limits.perAddress) {
        return false;
    }
    ++count;
    connection.deadline = m_clock() + m_limits.requestTime;
    t_connection = m_nextId++;
    t_guard = this;
    m_connections.emplace(t_connection, std::move(connection));
    return true;
}

void ConnectionGuard::connectionEnded() {
    if (t_connection == 0 || t_guard != this) {
        return;
    }
    const std::lock_guard lock(m_mutex);
    const auto found = m_connections.find(t_connection);
    if (found != m_connections.end()) {
        const auto count = m_perAddress.find(found->second.address);
        if (count != m_perAddress.end() && --count->second == 0) {
            m_perAddress.erase(count);
        }
        m_connections.erase(found);
    }
    t_connection = 0;
    t_guard = nullptr;
}

void ConnectionGuard::headerRead() {
    if (t_connection == 0 || t_guard != this) {
        return;
    }
    const std::lock_guard lock(m_mutex);
    if (const auto found = m_connections.find(t_connection); found != m_connections.end()) {
        found->second.deadline.reset();
    }
}

void ConnectionGuard::answered() {
    if (t_connection == 0 || t_guard != this) {
        return;
    }
    const std::lock_guard lock(m_mutex);
    if (const auto found = m_connections.find(t_connection); found != m_connections.end()) {
        found->second.deadline = m_clock() + m_limits.keepAlive + m_limits.requestTime;
        if (found->second.closeAfterAnswer) {
            // The answer is written; the client sees it followed by the end of the connection.
            shutdown(found->second.fd, SHUT_WR);
        }
    }
}

void ConnectionGuard::closeAfterAnswer() {
    if (t_connection == 0 || t_guard != this) {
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
        m_wake.wait_for(lock, std::chrono::milliseconds(100));
        const auto now = m_clock();
        for (auto& [id, connection] : m_connections) {
            if (!connection.deadline || now < *connection.deadline) {
                continue;
            }
            connection.deadline.reset();
            // The worker still owns the socket; ending the connection makes its read fail at once.
            std::string address;
            int port = 0;
            if (peerOf(connection.fd, address, port) && address == connection.address && port == connection.peerPort) {
                shutdown(connection.fd, SHUT_RDWR);
            }
        }
    }
}

} // namespace quirevo::backend
