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
// upload on its way is only left behind when the user says so, and an edit on its way, or the
// release of a reserved printer, is given a moment to reach the service.
class QuitGuard final : public QObject {
    Q_OBJECT

public:
    // How long quitting waits for an edit to be answered.
    static constexpr std::chrono::seconds kEditWait{3};

    QuitGuard(QMainWindow& window, Session& session, Clock& clock);

    // Ends the program as the system asks (a termination signal): without a question, also when
    // the window is hidden, after the moment for the edits and the printer's release.
    void endProgram();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool uploadsOnTheirWay() const;
    bool editsOnTheirWay() const;
    void askAboutUploads();
    void lookAtEdits();
    void closeForGood();

    QMainWindow& m_window;
    Session& m_session;
    Clock& m_clock;
    bool m_closing = false; // the next close goes through
    bool m_asking = false;
    bool m_uploadsLeft = false;              // the user, or the system, chose to leave them
    bool m_quitting = false;                 // the program ends with the window
    std::optional<QDateTime> m_waitingUntil; // while an edit is given its moment
    Logger m_log{QStringLiteral("QuitGuard")};
};

} // namespace quirevo
