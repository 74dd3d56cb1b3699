#include "termination_signal.h"

#include <QSocketNotifier>
#include <atomic>
#include <cerrno>
#include <stdexcept>

#include <sys/socket.h>
#include <unistd.h>

namespace quirevo {

namespace {

constexpr std::array<int, 3> kSignals{SIGTERM, SIGINT, SIGHUP};

// The handler may only write to a socket that is already open.
std::atomic<int> g_writeEnd{-1};

extern "C" void onTerminationSignal(int signal) {
    const int savedErrno = errno;
    const int socket = g_writeEnd.load();
    if (socket >= 0) {
        const auto number = static_cast<unsigned char>(signal);
        [[maybe_unused]] const ssize_t written = ::write(socket, &number, 1);
    }
    errno = savedErrno;
}

} // namespace

TerminationSignal::TerminationSignal(QObject* parent)
    : QObject(parent) {
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0, m_sockets.data()) != 0) {
        throw std::runtime_error("no socket pair for the termination signals");
    }
    int none = -1;
    if (!g_writeEnd.compare_exchange_strong(none, m_sockets[0])) {
        ::close(m_sockets[0]);
        ::close(m_sockets[1]);
        throw std::logic_error("the termination signals are taken already");
    }
    m_notifier = new QSocketNotifier(m_sockets[1], QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &TerminationSignal::readSignals);

    struct sigaction action {};
    action.sa_handler = onTerminationSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (std::size_t i = 0; i < kSignals.size(); ++i) {
        sigaction(kSignals[i], &action, &m_previous[i]);
    }
}

TerminationSignal::~TerminationSignal() {
    for (std::size_t i = 0; i < kSignals.size(); ++i) {
        sigaction(kSignals[i], &m_previous[i], nullptr);
    }
    g_writeEnd.store(-1);
    ::close(m_sockets[0]);
    ::close(m_sockets[1]);
}

void TerminationSignal::readSignals() {
    unsigned char numbers[16];
    ssize_t count = 0;
    while ((count = ::read(m_sockets[1], numbers, sizeof numbers)) > 0) {
        for (ssize_t i = 0; i < count; ++i) {
            emit received(numbers[i]);
        }
    }
}

} // namespace quirevo
