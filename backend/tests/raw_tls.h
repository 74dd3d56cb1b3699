#pragma once

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>

#include <openssl/ssl.h>

namespace quirevo::backend::test {

// One TLS connection to the service that sends exactly the bytes it is given, for requests no
// HTTP client library would write. Every read gives up after `timeout`.
class RawTlsConnection {
public:
    RawTlsConnection(int port, const std::filesystem::path& caFile,
                     std::chrono::seconds timeout = std::chrono::seconds(10), const std::string& source = {});
    ~RawTlsConnection();
    RawTlsConnection(const RawTlsConnection&) = delete;
    RawTlsConnection& operator=(const RawTlsConnection&) = delete;

    // False when the handshake failed (for instance refused by the service).
    bool connected() const { return m_ssl != nullptr; }
    bool send(const std::string& bytes);
    // Reads one answer up to the end of its body (Content-Length framing); nullopt when the
    // connection ended or the timeout passed first.
    std::optional<std::string> readAnswer();
    // True when the service closed the connection before the timeout.
    bool closedByPeer();
    // The status code of an answer, 0 when there is none.
    static int status(const std::optional<std::string>& answer);

private:
    int m_fd = -1;
    SSL_CTX* m_ctx = nullptr;
    SSL* m_ssl = nullptr;
};

// A TCP connection that sends a real TLS ClientHello only as far as it is told: a handshake that
// trickles in. Reads give up after `timeout`.
class PartialHandshake {
public:
    explicit PartialHandshake(int port, const std::string& source = {},
                              std::chrono::seconds timeout = std::chrono::seconds(5));
    ~PartialHandshake();
    PartialHandshake(const PartialHandshake&) = delete;
    PartialHandshake& operator=(const PartialHandshake&) = delete;

    bool connected() const { return m_connected; }
    // Sends the next `count` bytes of the ClientHello; false when the connection is gone.
    bool sendMore(std::size_t count);
    // True when the service closed the connection before the timeout.
    bool closedByPeer();

private:
    int m_fd = -1;
    bool m_connected = false;
    std::size_t m_sent = 0;
};

} // namespace quirevo::backend::test
