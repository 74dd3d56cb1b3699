#pragma once

#include <QString>
#include <atomic>
#include <chrono>
#include <cstddef>
#include <mutex>
#include <thread>

namespace quirevo::test {

// A TCP proxy on 127.0.0.1 in a thread of its own between a client and a service, which passes
// the bytes through as they are (TLS included) and injects the faults of a bad network on request.
// The fault may be changed at any time; it applies to the data that moves from then on.
class FaultProxy {
public:
    enum class Fault {
        None,
        // New connections are accepted and then never read from nor answered.
        Stall,
        // Client connections are cut (reset, service side closed) once this many bytes in all
        // have gone from clients to the service: a service that dies in the middle of an upload.
        CutAfterBytes,
    };
    // What ends a connection that the service answers while a fault is armed.
    enum class Ending { Reset, Close };

    explicit FaultProxy(int servicePort);
    ~FaultProxy();
    FaultProxy(const FaultProxy&) = delete;
    FaultProxy& operator=(const FaultProxy&) = delete;

    void setFault(Fault fault, std::size_t bytes = 0);
    // The next bytes the service sends on a connection whose client has sent more than
    // `afterClientBytes` (beyond the TLS handshake: a request body) are dropped and that
    // connection ended, once. A test server's handler may call it before it answers, when the
    // request is the one whose answer must be lost.
    void loseNextAnswer(Ending ending = Ending::Reset, std::size_t afterClientBytes = 0) {
        m_loseEnding = ending;
        m_loseAfterBytes = afterClientBytes;
        m_loseNext = true;
    }
    // Whether the answer that loseNextAnswer() armed for was lost.
    bool answerLost() const { return !m_loseNext; }
    // Each piece of data in either direction is held back this long before it is passed on.
    void setLatency(std::chrono::milliseconds latency) { m_latencyMs = static_cast<int>(latency.count()); }
    // Closes every connection the proxy holds (stalled ones included).
    void dropAll() { m_dropAll = true; }

    int port() const { return m_port; }
    QString host() const { return QStringLiteral("localhost:%1").arg(m_port); }
    // Connections accepted so far.
    int connections() const { return m_connections; }
    // Bytes passed from clients to the service so far.
    std::size_t bytesToService() const { return m_bytesToService; }

private:
    void run();

    int m_listener = -1;
    int m_wake[2] = {-1, -1};
    int m_port = 0;
    int m_servicePort = 0;
    std::atomic<Fault> m_fault{Fault::None};
    std::atomic<std::size_t> m_faultBytes{0};
    std::atomic<bool> m_loseNext{false};
    std::atomic<std::size_t> m_loseAfterBytes{0};
    std::atomic<Ending> m_loseEnding{Ending::Reset};
    std::atomic<int> m_latencyMs{0};
    std::atomic<bool> m_dropAll{false};
    std::atomic<bool> m_stop{false};
    std::atomic<int> m_connections{0};
    std::atomic<std::size_t> m_bytesToService{0};
    std::thread m_thread;
};

} // namespace quirevo::test
