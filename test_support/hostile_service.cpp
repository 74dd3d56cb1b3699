/*
 * Speaks HTTPS over raw sockets and OpenSSL, so that a script decides the bytes of each answer.
 * acceptLoop() runs in one thread and starts another per connection; there serve() shakes hands
 * with the current identity, reads and records one request and hands an Exchange to the script, or
 * sends a default answer. An Exchange writes through write(), which counts bytes and gives up once
 * the service stops. m_mutex guards the identity, the script, the received requests and the list
 * of open sockets.
 */
#include "hostile_service.h"

#include <algorithm>
#include <csignal>
#include <stdexcept>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <openssl/err.h>
#include <openssl/ssl.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace quirevo::test {

namespace {

// Tested before each append, so a head can outgrow it by at most one read buffer of 16 KiB.
constexpr std::size_t kMaxRequestHead = 64 * 1024;

bool equalIgnoringCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}

std::string trimmed(std::string text) {
    const auto first = text.find_first_not_of(" \t");
    const auto last = text.find_last_not_of(" \t\r");
    return first == std::string::npos ? std::string() : text.substr(first, last - first + 1);
}

// Reads the request head and its Content-Length body; false when the client went away first.
bool readRequest(SSL* ssl, HostileService::Request& request) {
    std::string data;
    char buffer[16 * 1024];
    std::size_t headEnd = std::string::npos;
    while ((headEnd = data.find("\r\n\r\n")) == std::string::npos) {
        const int n = SSL_read(ssl, buffer, sizeof buffer);
        if (n <= 0 || data.size() > kMaxRequestHead) {
            return false;
        }
        data.append(buffer, static_cast<std::size_t>(n));
    }
    const std::string head = data.substr(0, headEnd);
    // The last read may already have brought part of the body, so what follows the blank line is
    // kept and the loop below reads just the remainder.
    std::string rest = data.substr(headEnd + 4);
    std::size_t lineEnd = head.find("\r\n");
    const std::string requestLine = head.substr(0, lineEnd);
    const auto firstBlank = requestLine.find(' ');
    // For "GET /a?b=1 HTTP/1.1" the blanks are at 3 and 10, so the target is the 6 characters from
    // 4 on: "/a?b=1".
    const auto secondBlank = requestLine.find(' ', firstBlank + 1);
    if (firstBlank == std::string::npos || secondBlank == std::string::npos) {
        return false;
    }
    request.method = requestLine.substr(0, firstBlank);
    request.target = requestLine.substr(firstBlank + 1, secondBlank - firstBlank - 1);
    while (lineEnd != std::string::npos) {
        const std::size_t start = lineEnd + 2;
        lineEnd = head.find("\r\n", start);
        const std::string line = head.substr(start, lineEnd == std::string::npos ? std::string::npos : lineEnd - start);
        const auto colon = line.find(':');
        if (colon != std::string::npos) {
            request.headers.emplace(line.substr(0, colon), trimmed(line.substr(colon + 1)));
        }
    }
    const std::string length = request.header("Content-Length");
    const std::size_t expected = length.empty() ? 0 : std::stoul(length);
    while (rest.size() < expected) {
        const int n = SSL_read(ssl, buffer, sizeof buffer);
        if (n <= 0) {
            return false;
        }
        rest.append(buffer, static_cast<std::size_t>(n));
    }
    request.body = rest.substr(0, expected);
    return true;
}

SSL_CTX* makeContext(const TestCertificates& certificates, ServerIdentity identity) {
    SSL_CTX* context = SSL_CTX_new(TLS_server_method());
    if (!context ||
        SSL_CTX_use_certificate_file(context, certificates.serverCertFile(identity).toLocal8Bit().constData(),
                                     SSL_FILETYPE_PEM) != 1 ||
        SSL_CTX_use_PrivateKey_file(context, certificates.serverKeyFile().toLocal8Bit().constData(),
                                    SSL_FILETYPE_PEM) != 1) {
        throw std::runtime_error("hostile service: unusable certificate");
    }
    // A fresh handshake every time: a resumed session would skip the certificate being tried.
    SSL_CTX_set_session_cache_mode(context, SSL_SESS_CACHE_OFF);
    SSL_CTX_set_options(context, SSL_OP_NO_TICKET);
    return context;
}

} // namespace

// Walks the map because its keys are ordered case-sensitively: find("Content-Length") would miss
// "content-length".
std::string HostileService::Request::header(const std::string& name) const {
    for (const auto& [key, value] : headers) {
        if (equalIgnoringCase(key, name)) {
            return value;
        }
    }
    return {};
}

HostileService::Exchange::Exchange(HostileService& service, SSL* ssl, int fd, Request request)
    : m_service(service)
    , m_ssl(ssl)
    , m_fd(fd)
    , m_request(std::move(request)) {}

bool HostileService::Exchange::send(std::string_view bytes) {
    return m_service.write(m_ssl, bytes);
}

// A pause follows the last byte too: 10 bytes at 50 ms take at least 500 ms.
bool HostileService::Exchange::trickle(std::string_view bytes, std::chrono::milliseconds interval) {
    for (const char c : bytes) {
        if (!send(std::string_view(&c, 1)) || !pause(interval)) {
            return false;
        }
    }
    return true;
}

bool HostileService::Exchange::answer(int status, std::string_view body, std::string_view headers,
                                      std::string_view reason) {
    std::string head = "HTTP/1.1 " + std::to_string(status) + ' ' + std::string(reason) + "\r\n";
    head += headers;
    head += "Connection: close\r\n";
    // The lowered copy serves the search alone; the headers go out spelled as given, and a length
    // that contradicts the body stays as it is.
    const std::string lowered = [&] {
        std::string s(headers);
        std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return std::tolower(c); });
        return s;
    }();
    if (lowered.find("content-length:") == std::string::npos &&
        lowered.find("transfer-encoding:") == std::string::npos) {
        head += "Content-Length: " + std::to_string(body.size()) + "\r\n";
    }
    head += "\r\n";
    return send(head) && send(body);
}

bool HostileService::Exchange::pause(std::chrono::milliseconds duration) {
    std::unique_lock lock(m_service.m_mutex);
    // wait_for returns the predicate's value, so running out the full duration gives true and a
    // stop gives false.
    return !m_service.m_wake.wait_for(lock, duration, [this] { return m_service.stopping(); });
}

// Lingering with a zero timeout makes close() discard unsent data. The connection stays open until
// the script returns and serve() closes the descriptor.
void HostileService::Exchange::reset() {
    const linger abortive{1, 0};
    ::setsockopt(m_fd, SOL_SOCKET, SO_LINGER, &abortive, sizeof abortive);
    m_reset = true; // no TLS goodbye: the close that follows sends RST
}

HostileService::HostileService(const TestCertificates& certificates) {
    // A client that goes away mid-write must end the write, not the test program.
    std::signal(SIGPIPE, SIG_IGN);
    // The contexts exist before a thread starts and are freed after the threads are joined, so
    // contextFor() reads the map without the lock.
    for (const auto identity :
         {ServerIdentity::Valid, ServerIdentity::OtherName, ServerIdentity::Expired, ServerIdentity::SelfSigned}) {
        m_contexts[identity] = makeContext(certificates, identity);
    }
    m_listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const int yes = 1;
    ::setsockopt(m_listener, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    // sin_port stays 0, so the kernel picks a free port; getsockname() then tells which.
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof address;
    if (::bind(m_listener, reinterpret_cast<sockaddr*>(&address), size) != 0 || ::listen(m_listener, 64) != 0 ||
        ::getsockname(m_listener, reinterpret_cast<sockaddr*>(&address), &size) != 0) {
        throw std::runtime_error("hostile service: cannot listen");
    }
    m_port = ntohs(address.sin_port);
    m_acceptor = std::thread([this] { acceptLoop(); });
}

HostileService::~HostileService() {
    {
        std::lock_guard lock(m_mutex);
        // Set under the mutex: otherwise pause() could test the flag, miss the notification and
        // sleep out its full duration.
        m_stopping = true;
        for (const int fd : m_openSockets) {
            ::shutdown(fd, SHUT_RDWR); // ends reads and writes that block
        }
    }
    m_wake.notify_all();
    ::shutdown(m_listener, SHUT_RDWR);
    // Joined first, since this thread alone adds and removes connections. The lock is not held for
    // the joins, because serve() needs it before it can end.
    m_acceptor.join();
    ::close(m_listener);
    for (auto& connection : m_connections) {
        connection.thread.join();
    }
    for (const auto& [identity, context] : m_contexts) {
        SSL_CTX_free(context);
    }
}

void HostileService::misbehave(ServerIdentity identity, Script script) {
    std::lock_guard lock(m_mutex);
    m_identity = identity;
    m_script = std::move(script);
    m_received.clear();
    m_bytesSent = 0;
}

std::vector<HostileService::Request> HostileService::received() const {
    std::lock_guard lock(m_mutex);
    return m_received;
}

SSL_CTX* HostileService::contextFor(ServerIdentity identity) const {
    return m_contexts.at(identity);
}

void HostileService::acceptLoop() {
    while (!m_stopping) {
        pollfd waiting{m_listener, POLLIN, 0};
        if (::poll(&waiting, 1, 100) <= 0) {
            continue;
        }
        const int fd = ::accept4(m_listener, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0) {
            continue;
        }
        // Without Nagle's algorithm small writes, such as the single bytes of trickle(), go out at
        // once instead of being gathered.
        const int yes = 1;
        ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &yes, sizeof yes);
        std::lock_guard lock(m_mutex);
        // Tested again under the lock: once the destructor has walked m_openSockets, a socket
        // added here would not be shut down and its thread could block the join.
        if (m_stopping) {
            ::close(fd);
            break;
        }
        // Threads of ended connections are joined here, so that a long run does not pile them up.
        std::erase_if(m_connections, [](Connection& c) {
            // Joining an unfinished thread here would deadlock, as serve() needs the mutex that
            // this loop holds.
            if (!c.done->load()) {
                return false;
            }
            c.thread.join();
            return true;
        });
        m_openSockets.push_back(fd);
        auto done = std::make_shared<std::atomic<bool>>(false);
        m_connections.push_back(Connection{std::thread([this, fd, done] {
                                               serve(fd);
                                               *done = true;
                                           }),
                                           done});
    }
}

void HostileService::serve(int fd) {
    ServerIdentity identity;
    Script script;
    {
        // Copied, so that the script runs without the lock; pause() and calls back into the
        // service, such as received(), take it themselves.
        std::lock_guard lock(m_mutex);
        identity = m_identity;
        script = m_script;
    }
    SSL* ssl = SSL_new(contextFor(identity));
    SSL_set_fd(ssl, fd);
    Request request;
    // A client that refuses the certificate fails the handshake, so no request is recorded and the
    // script does not run.
    if (SSL_accept(ssl) == 1 && readRequest(ssl, request)) {
        {
            std::lock_guard lock(m_mutex);
            m_received.push_back(request);
        }
        Exchange exchange(*this, ssl, fd, std::move(request));
        if (script) {
            script(exchange);
        } else {
            exchange.answer(200, "{}", "Content-Type: application/json\r\n", "OK");
        }
        if (!exchange.m_reset) {
            SSL_shutdown(ssl);
        }
    }
    // SSL_set_fd() leaves the descriptor to the caller, so SSL_free() does not close it.
    SSL_free(ssl);
    ERR_clear_error();
    std::lock_guard lock(m_mutex);
    // Taken off the list before close() and under the same lock: the number can be reused at once,
    // and the destructor must not shut down an unrelated socket.
    std::erase(m_openSockets, fd);
    ::close(fd);
}

// Counts payload bytes, without handshake or TLS framing. A body of 150000 bytes goes out as
// 65536, 65536 and 18928, with m_stopping tested before each.
bool HostileService::write(SSL* ssl, std::string_view bytes) {
    while (!bytes.empty()) {
        if (m_stopping) {
            return false;
        }
        const int n = SSL_write(ssl, bytes.data(), static_cast<int>(std::min<std::size_t>(bytes.size(), 1 << 16)));
        if (n <= 0) {
            return false;
        }
        m_bytesSent += static_cast<std::uint64_t>(n);
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
}

} // namespace quirevo::test
