#pragma once

#include <QDateTime>
#include <QObject>
#include <chrono>
#include <optional>

#include <qcoro/qcorotask.h>

#include "common/logger.h"

class QMainWindow;

namespace quirevo {

class Clock;
class Session;

// Stands between closing the window and the program's end while work would be lost: an
// upload on its way is only left behind when the user says so, and an edit on its way is
// given a moment to reach the service.
class QuitGuard final : public QObject {
    Q_OBJECT

public:
    // How long quitting waits for an edit to be answered.
    static constexpr std::chrono::seconds kEditWait{3};

    QuitGuard(QMainWindow& window, Session& session, Clock& clock);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool uploadsOnTheirWay() const;
    bool editsOnTheirWay() const;
    QCoro::Task<> askAboutUploads();
    void lookAtEdits();
    void closeForGood();

    QMainWindow& m_window;
    Session& m_session;
    Clock& m_clock;
    bool m_closing = false; // the next close goes through
    bool m_asking = false;
    std::optional<QDateTime> m_waitingUntil; // while an edit is given its moment
    Logger m_log{QStringLiteral("QuitGuard")};
};

} // namespace quirevo
