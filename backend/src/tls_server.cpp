#include "tls_server.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <climits>
#include <map>
#include <mutex>
#include <thread>

#include <fcntl.h>
#include <openssl/err.h>
#include <poll.h>
#include <sys/epoll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

namespace quirevo::backend {

namespace {

void setBlocking(int fd, bool blocking) {
    const int flags = fcntl(fd, F_GETFL);
    fcntl(fd, F_SETFL, blocking ? flags & ~O_NONBLOCK : flags | O_NONBLOCK);
}

void setTimeout(int fd, int option, time_t sec, time_t usec) {
    timeval tv{sec, static_cast<suseconds_t>(usec)};
    setsockopt(fd, SOL_SOCKET, option, &tv, sizeof tv);
}

// An interrupted poll starts again with the full timeout. True can also mean an error or a
// hang-up, which the caller's next read or write then meets.
bool waitFor(int fd, short events, std::chrono::milliseconds timeout) {
    pollfd wait{fd, events, 0};
    int rc = 0;
    do {
        rc = poll(&wait, 1, static_cast<int>(timeout.count()));
    } while (rc < 0 && errno == EINTR);
    return rc > 0;
}

// 5 s and 500000 µs give 5500 ms; a fraction of a millisecond is cut off.
std::chrono::milliseconds toMilliseconds(time_t sec, time_t usec) {
    return std::chrono::seconds(sec) +
           std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::microseconds(usec));
}

} // namespace

// An established TLS connection on a blocking socket, for the library's request handling.
class TlsServer::Stream final : public httplib::Stream {
public:
    Stream(int fd, SSL* ssl, std::chrono::milliseconds readTimeout, std::chrono::milliseconds writeTimeout)
        : m_fd(fd)
        , m_ssl(ssl)
        , m_readTimeout(readTimeout)
        , m_writeTimeout(writeTimeout) {}

    // OpenSSL may already hold decrypted bytes while the socket is silent; poll alone would wait
    // for data that has long arrived.
    bool is_readable() const override { return SSL_pending(m_ssl) > 0 || waitFor(m_fd, POLLIN, m_readTimeout); }
    bool is_writable() const override { return waitFor(m_fd, POLLOUT, m_writeTimeout); }

    ssize_t read(char* ptr, size_t size) override {
        if (!is_readable()) {
            return -1;
        }
        const int got = SSL_read(m_ssl, ptr, static_cast<int>(std::min<size_t>(size, INT_MAX)));
        // 0 stands for the peer's orderly TLS close; a timeout, a broken connection or a protocol
        // error gives -1.
        return got > 0 ? got : (SSL_get_error(m_ssl, got) == SSL_ERROR_ZERO_RETURN ? 0 : -1);
    }

    ssize_t write(const char* ptr, size_t size) override {
        if (!is_writable()) {
            return -1;
        }
        const int put = SSL_write(m_ssl, ptr, static_cast<int>(std::min<size_t>(size, INT_MAX)));
        return put > 0 ? put : -1;
    }

    void get_remote_ip_and_port(std::string& ip, int& port) const override { peerOf(m_fd, ip, port); }
    void get_local_ip_and_port(std::string& ip, int& port) const override { localOf(m_fd, ip, port); }
    socket_t socket() const override { return m_fd; }

private:
    int m_fd;
    SSL* m_ssl;
    std::chrono::milliseconds m_readTimeout;
    std::chrono::milliseconds m_writeTimeout;
};

// The library's worker pool, with the thread that drives the handshakes beside it.
class TlsServer::Pool final : public httplib::TaskQueue {
public:
    // The thread starts last, when the wake descriptor is already watched, so that shutdown can
    // end its endless wait.
    Pool(TlsServer& server, std::size_t threads)
        : m_server(server)
        , m_workers(threads)
        , m_epoll(epoll_create1(EPOLL_CLOEXEC))
        , m_wake(eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {
        epoll_event event{};
        event.events = EPOLLIN;
        event.data.fd = m_wake;
        epoll_ctl(m_epoll, EPOLL_CTL_ADD, m_wake, &event);
        m_thread = std::thread([this] { run(); });
    }

    ~Pool() override {
        shutdown();
        close(m_epoll);
        close(m_wake);
        Pool* self = this;
        // Clears the server's pointer only if it still names this pool, not a later one.
        m_server.m_pool.compare_exchange_strong(self, nullptr);
    }

    void enqueue(std::function<void()> fn) override { m_workers.enqueue(std::move(fn)); }

    // Runs its steps once; the destructor's call returns early if the library has already shut the
    // pool down. The closed flag stops new handshakes, the wake event ends the thread, and only
    // after the join are leftover entries dropped, since the thread might still be using their SSL
    // objects.
    void shutdown() override {
        {
            const std::lock_guard lock(m_mutex);
            if (m_closed) {
                return;
            }
            m_closed = true;
        }
        const std::uint64_t one = 1;
        [[maybe_unused]] const auto written = ::write(m_wake, &one, sizeof one);
        m_thread.join();
        for (auto& [fd, pending] : m_pending) {
            drop(pending);
        }
        m_pending.clear();
        // Connections past their handshake are in the queue; the workers finish them.
        m_workers.shutdown();
    }

    // Takes over an admitted connection for its handshake.
    void handshake(std::uint64_t id, int fd) {
        // Held to the end, so that shutdown cannot slip in between the closed check and the new
        // entry and clear the list too early.
        const std::lock_guard lock(m_mutex);
        SSL* ssl = m_closed ? nullptr : SSL_new(m_server.m_ctx);
        if (!ssl) {
            drop({id, fd, nullptr});
            return;
        }
        setBlocking(fd, false);
        SSL_set_fd(ssl, fd);
        SSL_set_accept_state(ssl);
        m_pending.emplace(fd, Pending{id, fd, ssl});
        epoll_event event{};
        // In TLS the client speaks first, so the wait begins with input.
        event.events = EPOLLIN;
        event.data.fd = fd;
        epoll_ctl(m_epoll, EPOLL_CTL_ADD, fd, &event);
    }

private:
    struct Pending {
        std::uint64_t id;
        int fd;
        SSL* ssl;
    };

    void run() {
        epoll_event events[64];
        for (;;) {
            const int ready = epoll_wait(m_epoll, events, 64, -1);
            // An interrupted wait returns -1 too; the loop below then runs zero times and the wait
            // starts again.
            if (ready < 0 && errno != EINTR) {
                return;
            }
            for (int i = 0; i < ready; ++i) {
                const int fd = events[i].data.fd;
                if (fd == m_wake) {
                    return;
                }
                Pending pending{};
                {
                    const std::lock_guard lock(m_mutex);
                    const auto found = m_pending.find(fd);
                    if (found == m_pending.end()) {
                        continue;
                    }
                    // The copy lets the handshake step run without the mutex, so workers can add
                    // connections meanwhile.
                    pending = found->second;
                }
                step(pending);
            }
        }
    }

    // As far as the bytes there allow; only this thread takes entries off the list while it runs.
    void step(const Pending& pending) {
        // SSL_get_error also looks at this thread's error queue, where a leftover from another
        // connection would distort the result.
        ERR_clear_error();
        const int rc = SSL_do_handshake(pending.ssl);
        const int error = rc == 1 ? SSL_ERROR_NONE : SSL_get_error(pending.ssl, rc);
        if (error == SSL_ERROR_WANT_READ || error == SSL_ERROR_WANT_WRITE) {
            epoll_event event{};
            // Watches just the direction TLS is waiting for: a socket is writable nearly all the
            // time, so asking for output without need would wake the thread over and over.
            event.events = error == SSL_ERROR_WANT_READ ? EPOLLIN : EPOLLOUT;
            event.data.fd = pending.fd;
            epoll_ctl(m_epoll, EPOLL_CTL_MOD, pending.fd, &event);
            return;
        }
        // Without this, the request bytes meant for the worker would keep waking the handshake
        // thread.
        epoll_ctl(m_epoll, EPOLL_CTL_DEL, pending.fd, nullptr);
        {
            const std::lock_guard lock(m_mutex);
            // Must happen before the socket is closed: the system reuses descriptor numbers, and
            // emplace would not replace an old entry under the same number.
            m_pending.erase(pending.fd);
        }
        if (error != SSL_ERROR_NONE) {
            drop(pending);
            return;
        }
        setBlocking(pending.fd, true);
        // A readable socket may hold only part of a TLS record, and SSL_read then blocks for the
        // rest; the socket timeouts bound that wait.
        setTimeout(pending.fd, SO_RCVTIMEO, m_server.read_timeout_sec_, m_server.read_timeout_usec_);
        setTimeout(pending.fd, SO_SNDTIMEO, m_server.write_timeout_sec_, m_server.write_timeout_usec_);
        m_workers.enqueue([server = &m_server, pending] { server->serve(pending.id, pending.fd, pending.ssl); });
    }

    void drop(const Pending& pending) {
        if (pending.ssl) {
            SSL_free(pending.ssl);
        }
        // The guard hears of the end before the close, while the descriptor number cannot yet
        // belong to a new connection.
        m_server.m_guard.ended(pending.id);
        close(pending.fd);
    }

    TlsServer& m_server;
    httplib::ThreadPool m_workers;
    int m_epoll;
    int m_wake;
    std::mutex m_mutex;
    bool m_closed = false;
    // Handshakes under way, keyed by socket. The mutex guards the list and the closed flag until
    // the thread has been joined.
    std::map<int, Pending> m_pending;
    std::thread m_thread;
};

TlsServer::TlsServer(const std::filesystem::path& certificate, const std::filesystem::path& key, ConnectionGuard& guard,
                     std::size_t threads)
    : m_ctx(SSL_CTX_new(TLS_server_method()))
    , m_guard(guard)
    , m_threads(threads) {
    // The library's default also sets SO_REUSEPORT, with which a second service on the same port
    // starts too and the connections split between the two data folders.
    set_socket_options([](socket_t sock) {
        const int yes = 1;
        setsockopt(sock, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof(yes));
    });
    if (m_ctx) {
        SSL_CTX_set_options(m_ctx, SSL_OP_ALL | SSL_OP_NO_COMPRESSION | SSL_OP_NO_SESSION_RESUMPTION_ON_RENEGOTIATION);
        if (SSL_CTX_use_certificate_chain_file(m_ctx, certificate.c_str()) != 1 ||
            SSL_CTX_use_PrivateKey_file(m_ctx, key.c_str(), SSL_FILETYPE_PEM) != 1 ||
            SSL_CTX_check_private_key(m_ctx) != 1) {
            SSL_CTX_free(m_ctx);
            m_ctx = nullptr;
        }
    }
    new_task_queue = [this] {
        auto* pool = new Pool(*this, m_threads);
        m_pool = pool;
        return pool;
    };
}

TlsServer::~TlsServer() {
    if (m_ctx) {
        SSL_CTX_free(m_ctx);
    }
}

bool TlsServer::is_valid() const {
    return m_ctx != nullptr;
}

void TlsServer::widenBacklog() {
    // Calling listen again on a listening socket just changes its backlog, so this has an effect
    // only once the server is bound.
    if (svr_sock_ != INVALID_SOCKET) {
        ::listen(svr_sock_, SOMAXCONN);
    }
}

// On true the socket is still open and belongs to the pool; a refused one is closed here.
bool TlsServer::process_and_close_socket(socket_t sock) {
    // A moment's work on the worker: count the connection, then hand it to the handshake thread.
    const auto id = m_guard.admit(sock);
    Pool* pool = m_pool.load();
    if (!id || !pool) {
        // Already counted, but there is no pool to take it, so the count is given back.
        if (id) {
            m_guard.ended(*id);
        }
        close(sock);
        return false;
    }
    pool->handshake(*id, sock);
    return true;
}

// Owns the socket and the SSL object from here on and releases both, however the loop ends.
void TlsServer::serve(std::uint64_t id, int fd, SSL* ssl) {
    bool clean = false;
    {
        // The inner block ends this object and the stream before the SSL object is freed and the
        // id is reported as ended.
        const ConnectionGuard::Serving serving(m_guard, id);
        Stream stream(fd, ssl, toMilliseconds(read_timeout_sec_, read_timeout_usec_),
                      toMilliseconds(write_timeout_sec_, write_timeout_usec_));
        // With a limit of 3, left runs 3, 2, 1, and the last round tells the library to close the
        // connection after its answer.
        for (auto left = keep_alive_max_count_; left > 0 && waitForRequest(fd, ssl); --left) {
            bool closed = false;
            clean = process_request(stream, left == 1, closed, [ssl](httplib::Request& req) { req.ssl = ssl; });
            if (!clean || closed) {
                break;
            }
        }
    }
    // OpenSSL does not allow SSL_shutdown after a fatal error, so the closing notice is sent only
    // if the last request went through.
    if (clean) {
        SSL_shutdown(ssl);
    }
    SSL_free(ssl);
    m_guard.ended(id);
    ::shutdown(fd, SHUT_RDWR);
    close(fd);
}

// The next request's first bytes within the keep-alive time; a stopping server ends the wait.
bool TlsServer::waitForRequest(int fd, SSL* ssl) const {
    if (SSL_pending(ssl) > 0) {
        return true;
    }
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(keep_alive_timeout_sec_);
    // Waits in slices of at most 100 ms: stopping invalidates the listening socket, and each round
    // checks for that, whereas a single long poll would hold the worker for the whole keep-alive
    // time.
    while (svr_sock_ != INVALID_SOCKET) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
        if (left.count() <= 0) {
            return false;
        }
        // Readable may also mean closed; the read tells.
        if (waitFor(fd, POLLIN, std::min(left, std::chrono::milliseconds(100)))) {
            return true;
        }
    }
    return false;
}

} // namespace quirevo::backend
