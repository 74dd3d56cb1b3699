#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <filesystem>

#include <httplib.h>

#include "connection_guard.h"

namespace quirevo::backend {

// HTTPS on the HTTP library's request handling, with the TLS handshakes taken off the workers.
// The library's own TLS server does each handshake on a worker before anything counts it, and
// every byte restarts its wait: clients that trickle their handshakes in held all workers. Here one
// thread drives every handshake without blocking, each counted against its address and bound by
// the guard's deadline from the start; a connection gets a worker only once its handshake is done.
class TlsServer final : public httplib::Server {
public:
    TlsServer(const std::filesystem::path& certificate, const std::filesystem::path& key, ConnectionGuard& guard,
              std::size_t threads);
    ~TlsServer() override;
    TlsServer(const TlsServer&) = delete;
    TlsServer& operator=(const TlsServer&) = delete;

    bool is_valid() const override;
    // After binding: the library listens with a backlog of 5, which a burst of connections (many
    // clients starting at once, or someone flooding the port) overflows; each connection dropped
    // there waits a second or more for its retry.
    void widenBacklog();

private:
    class Pool;
    class Stream;

    // Called by the library on a worker for each accepted connection.
    bool process_and_close_socket(socket_t sock) override;
    void serve(std::uint64_t id, int fd, SSL* ssl);
    bool waitForRequest(int fd, SSL* ssl) const;

    SSL_CTX* m_ctx = nullptr;
    ConnectionGuard& m_guard;
    std::size_t m_threads;
    std::atomic<Pool*> m_pool{nullptr};
};

} // namespace quirevo::backend
