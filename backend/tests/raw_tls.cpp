/*
 * Gives tests a TLS client below the level of an HTTP library, so that they can send exact bytes
 * and watch how the service treats a connection. RawTlsConnection completes the handshake, then
 * sends raw requests and reads answers. PartialHandshake sends only pieces of a ClientHello over
 * plain TCP and never finishes. Both connect through the same helper, which can also choose the
 * source address. Neither constructor reports a failed connection by throwing; later calls return
 * false or nothing, and closedByPeer() returns true.
 */
#include "raw_tls.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <stdexcept>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace quirevo::backend::test {

namespace {

// Returns a connected socket that the caller must close, or -1. The timeout bounds single reads
// and writes, not a whole exchange, and 0 seconds would mean waiting without limit.
int connectFrom(int port, const std::string& source, std::chrono::seconds timeout) {
    const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    timeval tv{static_cast<time_t>(timeout.count()), 0};
    setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
    setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &tv, sizeof tv);
    if (!source.empty()) {
        sockaddr_in local{};
        local.sin_family = AF_INET;
        inet_pton(AF_INET, source.c_str(), &local.sin_addr);
        if (bind(fd, reinterpret_cast<sockaddr*>(&local), sizeof local) != 0) {
            close(fd);
            return -1;
        }
    }
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<std::uint16_t>(port));
    inet_pton(AF_INET, "127.0.0.1", &address.sin_addr);
    if (connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        close(fd);
        return -1;
    }
    return fd;
}

// What a TLS client sends first, made once by a client talking into memory.
const std::string& clientHello() {
    // Initialised once, even with several threads calling. If the lambda throws, nothing is stored
    // and the next call tries again.
    static const std::string hello = [] {
        SSL_CTX* ctx = SSL_CTX_new(TLS_client_method());
        SSL* ssl = SSL_new(ctx);
        BIO* in = BIO_new(BIO_s_mem());
        BIO* out = BIO_new(BIO_s_mem());
        // Hands both buffers over to ssl, so SSL_free() below releases them and they must not be
        // freed separately.
        SSL_set_bio(ssl, in, out);
        static char serverName[] = "localhost";
        SSL_ctrl(ssl, SSL_CTRL_SET_TLSEXT_HOSTNAME, TLSEXT_NAMETYPE_host_name, serverName);
        SSL_connect(ssl); // stops at once: no answer to read
        char* data = nullptr;
        const long size = BIO_ctrl(out, BIO_CTRL_INFO, 0, &data); // BIO_get_mem_data without its C cast
        // Copies the bytes before SSL_free(), because data points into the buffer owned by ssl.
        std::string bytes(data, static_cast<std::size_t>(size));
        SSL_free(ssl);
        SSL_CTX_free(ctx);
        if (bytes.size() < 64) {
            throw std::runtime_error("no ClientHello");
        }
        return bytes;
    }();
    return hello;
}

} // namespace

// The handshake succeeds only if the server's certificate chains to caFile. m_ssl is set at the
// very end, so a non-null m_ssl means a finished handshake, and the other methods rely on that.
RawTlsConnection::RawTlsConnection(int port, const std::filesystem::path& caFile, std::chrono::seconds timeout,
                                   const std::string& source) {
    m_fd = connectFrom(port, source, timeout);
    if (m_fd < 0) {
        return;
    }
    m_ctx = SSL_CTX_new(TLS_client_method());
    SSL_CTX_load_verify_locations(m_ctx, caFile.c_str(), nullptr);
    SSL_CTX_set_verify(m_ctx, SSL_VERIFY_PEER, nullptr);
    SSL* ssl = SSL_new(m_ctx);
    SSL_set_fd(ssl, m_fd);
    // What SSL_set_tlsext_host_name() expands to, without its C cast.
    static char serverName[] = "localhost";
    SSL_ctrl(ssl, SSL_CTRL_SET_TLSEXT_HOSTNAME, TLSEXT_NAMETYPE_host_name, serverName);
    if (SSL_connect(ssl) != 1) {
        // Only the local ssl is freed here; m_ctx and m_fd are already members and are left to the
        // destructor.
        SSL_free(ssl);
        return;
    }
    m_ssl = ssl;
}

RawTlsConnection::~RawTlsConnection() {
    if (m_ssl) {
        SSL_free(m_ssl);
    }
    if (m_ctx) {
        SSL_CTX_free(m_ctx);
    }
    if (m_fd >= 0) {
        // SSL_set_fd() does not pass on ownership of the socket, so it has to be closed here. No
        // TLS closing message is sent first; the peer just sees the TCP connection end.
        close(m_fd);
    }
}

// SSL_write() in its default mode on a blocking socket reports success only after writing
// everything, so a shorter result counts as failure.
bool RawTlsConnection::send(const std::string& bytes) {
    return m_ssl && SSL_write(m_ssl, bytes.data(), static_cast<int>(bytes.size())) == static_cast<int>(bytes.size());
}

// Returns headers and body of one answer. Bytes beyond it that arrived in the same read are
// returned too and not kept for the next call, so read each answer before sending another request.
std::optional<std::string> RawTlsConnection::readAnswer() {
    if (!m_ssl) {
        return std::nullopt;
    }
    std::string data;
    char buffer[4096];
    while (true) {
        const auto headerEnd = data.find("\r\n\r\n");
        if (headerEnd != std::string::npos) {
            std::size_t length = 0;
            const auto field = data.find("Content-Length: ");
            // Looks at the headers only, so the same text in a body is ignored. Without the field
            // the answer counts as complete once its headers end.
            if (field != std::string::npos && field < headerEnd) {
                length = std::stoul(data.substr(field + 16));
            }
            // With the blank line found at 100 and a length of 20, 100 + 4 + 20 = 124 bytes are
            // needed.
            if (data.size() >= headerEnd + 4 + length) {
                return data;
            }
        }
        const int got = SSL_read(m_ssl, buffer, sizeof buffer);
        // A timeout, an error and a closed connection all end here, and a partly received answer
        // is dropped.
        if (got <= 0) {
            return std::nullopt;
        }
        data.append(buffer, static_cast<std::size_t>(got));
    }
}

// Throws away whatever still arrives and waits for the end. On an open but silent connection it
// takes the full receive timeout to return false.
bool RawTlsConnection::closedByPeer() {
    if (!m_ssl) {
        return true;
    }
    char buffer[256];
    while (true) {
        const int got = SSL_read(m_ssl, buffer, sizeof buffer);
        if (got > 0) {
            continue;
        }
        // A timeout shows as a read that would block; anything else is the end of the connection.
        const int error = SSL_get_error(m_ssl, got);
        const bool timedOut = error == SSL_ERROR_WANT_READ || error == SSL_ERROR_WANT_WRITE ||
                              (error == SSL_ERROR_SYSCALL && (errno == EAGAIN || errno == EWOULDBLOCK));
        return !timedOut;
    }
}

// Returns 0 when there is no usable answer. In "HTTP/1.1 404" the code starts at offset 9, after
// "HTTP/1.1 ", and its three digits make up the minimum of 12; atoi stops at the following space.
int RawTlsConnection::status(const std::optional<std::string>& answer) {
    if (!answer || answer->size() < 12 || answer->compare(0, 5, "HTTP/") != 0) {
        return 0;
    }
    return std::atoi(answer->c_str() + 9);
}

PartialHandshake::PartialHandshake(int port, const std::string& source, std::chrono::seconds timeout)
    : m_fd(connectFrom(port, source, timeout)) {
    m_connected = m_fd >= 0;
}

PartialHandshake::~PartialHandshake() {
    if (m_fd >= 0) {
        close(m_fd);
    }
}

bool PartialHandshake::sendMore(std::size_t count) {
    const auto& hello = clientHello();
    // Clips to what is left: with 500 bytes in all and 490 sent, a count of 20 sends 10. Once
    // everything is sent, further calls send nothing.
    count = std::min(count, hello.size() - m_sent);
    // MSG_NOSIGNAL turns a write to a closed connection into an error; otherwise SIGPIPE would end
    // the test program.
    if (!m_connected || ::send(m_fd, hello.data() + m_sent, count, MSG_NOSIGNAL) != static_cast<ssize_t>(count)) {
        return false;
    }
    m_sent += count;
    return true;
}

bool PartialHandshake::closedByPeer() {
    if (!m_connected) {
        return true;
    }
    char buffer[256];
    while (true) {
        const ssize_t got = recv(m_fd, buffer, sizeof buffer, 0);
        if (got > 0) {
            continue;
        }
        // 0 is an orderly close. Errors such as a reset count as closed too; only a timeout means
        // the peer still holds the connection open.
        return got == 0 || (errno != EAGAIN && errno != EWOULDBLOCK);
    }
}

} // namespace quirevo::backend::test
