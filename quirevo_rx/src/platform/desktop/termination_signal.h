#pragma once

#include <QObject>
#include <array>
#include <csignal>

class QSocketNotifier;

namespace quirevo {

// The system's requests to end the program (SIGTERM at logout or shutdown, SIGINT, SIGHUP),
// delivered on the event loop instead of ending the program on the spot, so that it can end as
// its window does. One at a time; the signals' earlier handlers come back when it ends.
class TerminationSignal final : public QObject {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TerminationSignal)

public:
    explicit TerminationSignal(QObject* parent = nullptr);
    ~TerminationSignal() override;

signals:
    void received(int signal);

private:
    void readSignals();

    std::array<int, 2> m_sockets{-1, -1};
    QSocketNotifier* m_notifier = nullptr;
    std::array<struct sigaction, 3> m_previous{};
};

} // namespace quirevo
