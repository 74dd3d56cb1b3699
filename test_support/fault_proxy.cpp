#include "fault_proxy.h"

#include <cerrno>
#include <deque>
#include <stdexcept>
#include <string>
#include <vector>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace quirevo::test {

namespace {

using Clock = std::chrono::steady_clock;

void setNonBlocking(int fd) {
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);
}

// Closes with a reset instead of an orderly end.
void resetAndClose(int fd) {
    const linger hard{1, 0};
    ::setsockopt(fd, SOL_SOCKET, SO_LINGER, &hard, sizeof hard);
    ::close(fd);
}

int connectTo(int port) {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
        ::close(fd);
        return -1;
    }
    setNonBlocking(fd);
    return fd;
}

struct Piece {
    Clock::time_point due;
    std::string bytes;
};

// Bytes on their way from one end to the other.
struct Direction {
    std::deque<Piece> pending;
    bool readerClosed = false; // the sending end said it has no more

    bool hasDue(Clock::time_point now) const { return !pending.empty() && pending.front().due <= now; }
};

struct Pair {
    int client = -1;
    int service = -1;
    bool stalled = false;
    std::size_t fromClient = 0;
    Direction up;   // client to service
    Direction down; // service to client
    bool done = false;

    void close(bool reset) {
        if (client >= 0) {
            reset ? resetAndClose(client) : static_cast<void>(::close(client));
        }
        if (service >= 0) {
            ::close(service);
        }
        client = service = -1;
        done = true;
    }
};

// Writes what is due; false when the other end is gone.
bool flush(int fd, Direction& direction, Clock::time_point now) {
    while (direction.hasDue(now)) {
        Piece& piece = direction.pending.front();
        const ssize_t written = ::send(fd, piece.bytes.data(), piece.bytes.size(), MSG_NOSIGNAL);
        if (written < 0) {
            return errno == EAGAIN || errno == EWOULDBLOCK;
        }
        piece.bytes.erase(0, static_cast<std::size_t>(written));
        if (!piece.bytes.empty()) {
            return true;
        }
        direction.pending.pop_front();
    }
    return true;
}

} // namespace

FaultProxy::FaultProxy(int servicePort)
    : m_servicePort(servicePort) {
    m_listener = ::socket(AF_INET, SOCK_STREAM, 0);
    const int yes = 1;
    ::setsockopt(m_listener, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (::bind(m_listener, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 ||
        ::listen(m_listener, 64) != 0 ||
        ::getsockname(m_listener, reinterpret_cast<sockaddr*>(&address), &length) != 0 || ::pipe(m_wake) != 0) {
        throw std::runtime_error("fault proxy: cannot listen");
    }
    m_port = ntohs(address.sin_port);
    setNonBlocking(m_listener);
    m_thread = std::thread([this] { run(); });
}

FaultProxy::~FaultProxy() {
    m_stop = true;
    const char byte = 0;
    [[maybe_unused]] const auto woken = ::write(m_wake[1], &byte, 1);
    m_thread.join();
    ::close(m_listener);
    ::close(m_wake[0]);
    ::close(m_wake[1]);
}

void FaultProxy::setFault(Fault fault, std::size_t bytes) {
    m_faultBytes = bytes;
    m_fault = fault;
}

void FaultProxy::run() {
    std::vector<Pair> pairs;
    std::vector<char> buffer(64 * 1024);
    while (!m_stop) {
        const auto now = Clock::now();
        const auto latency = std::chrono::milliseconds(m_latencyMs.load());
        if (m_dropAll.exchange(false)) {
            for (Pair& pair : pairs) {
                pair.close(true);
            }
        }
        std::erase_if(pairs, [](const Pair& pair) { return pair.done; });

        std::vector<pollfd> polls{{m_listener, POLLIN, 0}, {m_wake[0], POLLIN, 0}};
        int timeoutMs = 50; // the fault and the latency may change at any time
        for (const Pair& pair : pairs) {
            if (pair.stalled) {
                polls.push_back({pair.client, 0, 0}); // only to see it go
                polls.push_back({-1, 0, 0});
                continue;
            }
            const short upOut = pair.up.hasDue(now) ? POLLOUT : 0;
            const short downOut = pair.down.hasDue(now) ? POLLOUT : 0;
            polls.push_back({pair.client, static_cast<short>((pair.up.readerClosed ? 0 : POLLIN) | downOut), 0});
            polls.push_back({pair.service, static_cast<short>((pair.down.readerClosed ? 0 : POLLIN) | upOut), 0});
            for (const Direction* direction : {&pair.up, &pair.down}) {
                if (!direction->pending.empty() && direction->pending.front().due > now) {
                    const auto wait =
                        std::chrono::duration_cast<std::chrono::milliseconds>(direction->pending.front().due - now)
                            .count() +
                        1;
                    timeoutMs = std::min<int>(timeoutMs, static_cast<int>(wait));
                }
            }
        }
        ::poll(polls.data(), polls.size(), timeoutMs);
        if (polls[1].revents & POLLIN) {
            [[maybe_unused]] const auto drained = ::read(m_wake[0], buffer.data(), buffer.size());
        }
        const auto arrived = Clock::now();

        for (std::size_t i = 0; i < pairs.size(); ++i) {
            Pair& pair = pairs[i];
            const pollfd& client = polls[2 + 2 * i];
            const pollfd& service = polls[3 + 2 * i];
            if (pair.stalled) {
                if (client.revents & (POLLHUP | POLLERR)) {
                    pair.close(false);
                }
                continue;
            }
            // Client to service.
            if (client.revents & (POLLIN | POLLHUP | POLLERR)) {
                const ssize_t got = ::recv(pair.client, buffer.data(), buffer.size(), 0);
                if (got > 0) {
                    const std::size_t before = m_bytesToService.fetch_add(static_cast<std::size_t>(got));
                    pair.fromClient += static_cast<std::size_t>(got);
                    if (m_fault == Fault::CutAfterBytes && before + static_cast<std::size_t>(got) > m_faultBytes) {
                        pair.close(true);
                        continue;
                    }
                    pair.up.pending.push_back({arrived + latency, std::string(buffer.data(), got)});
                } else if (got == 0 || (errno != EAGAIN && errno != EWOULDBLOCK)) {
                    pair.up.readerClosed = true;
                }
            }
            // Service to client.
            if (service.revents & (POLLIN | POLLHUP | POLLERR)) {
                const ssize_t got = ::recv(pair.service, buffer.data(), buffer.size(), 0);
                if (got > 0) {
                    if (m_loseNext && pair.fromClient > m_loseAfterBytes) {
                        pair.close(m_loseEnding == Ending::Reset);
                        m_loseNext = false;
                        continue;
                    }
                    pair.down.pending.push_back({arrived + latency, std::string(buffer.data(), got)});
                } else if (got == 0 || (errno != EAGAIN && errno != EWOULDBLOCK)) {
                    pair.down.readerClosed = true;
                }
            }
            if (!flush(pair.service, pair.up, arrived) || !flush(pair.client, pair.down, arrived)) {
                pair.close(true);
                continue;
            }
            // An end that said it has no more, with nothing left to pass on, ends the pair.
            if ((pair.up.readerClosed && pair.up.pending.empty()) ||
                (pair.down.readerClosed && pair.down.pending.empty())) {
                pair.close(false);
            }
        }

        if (polls[0].revents & POLLIN) {
            for (int fd = ::accept(m_listener, nullptr, nullptr); fd >= 0;
                 fd = ::accept(m_listener, nullptr, nullptr)) {
                setNonBlocking(fd);
                ++m_connections;
                Pair pair;
                pair.client = fd;
                if (m_fault == Fault::Stall) {
                    pair.stalled = true;
                } else if ((pair.service = connectTo(m_servicePort)) < 0) {
                    ::close(fd);
                    continue;
                }
                pairs.push_back(std::move(pair));
            }
        }
    }
    for (Pair& pair : pairs) {
        pair.close(false);
    }
}

} // namespace quirevo::test
