#include "quit_guard.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QMainWindow>

#include "app_scope.h"
#include "common/clock.h"
#include "joblist/joblist_bloc.h"
#include "pages/alert_dialog.h"
#include "pdf_creation/pdf_creation_bloc.h"
#include "print_queue/print_queue_bloc.h"
#include "session.h"
#include "upload/upload_bloc.h"
#include "user/user_bloc.h"

namespace quirevo {

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace {

constexpr auto kLookAgain = 100ms;

} // namespace

QuitGuard::QuitGuard(QMainWindow& window, Session& session, Clock& clock)
    : QObject(&session) // ends with the session, whatever the window does afterwards
    , m_window(window)
    , m_session(session)
    , m_clock(clock) {
    m_window.installEventFilter(this);
}

bool QuitGuard::eventFilter(QObject* watched, QEvent* event) {
    if (watched != &m_window || event->type() != QEvent::Close || m_closing) {
        return false;
    }
    if (!m_uploadsLeft && uploadsOnTheirWay()) {
        event->ignore();
        if (!m_asking) {
            askAboutUploads();
        }
        return true;
    }
    // Otherwise the printer stays locked for others until its reservation runs out.
    m_session.releasePrinter();
    if (editsOnTheirWay()) {
        event->ignore();
        if (!m_waitingUntil) {
            m_waitingUntil = m_clock.now().addMSecs(std::chrono::milliseconds(kEditWait).count());
            lookAtEdits();
        }
        return true;
    }
    return false;
}

bool QuitGuard::uploadsOnTheirWay() const {
    const SessionUnits& units = m_session.units();
    const auto& queue = units.upload.state()->value;
    const bool sending = queue && std::any_of(queue->begin(), queue->end(), [](const DispatcherTask& task) {
                             return task.isUploading && task.localId >= 0;
                         });
    // A document being turned into a PDF is uploaded next.
    return sending || !units.upload.onlyRefreshesLeft() || !units.pdfCreation.isIdle();
}

bool QuitGuard::editsOnTheirWay() const {
    const SessionUnits& units = m_session.units();
    return !units.joblist.onlyRefreshesLeft() || !units.user.onlyRefreshesLeft() || units.printQueue.releaseOnItsWay();
}

void QuitGuard::endProgram() {
    if (!m_uploadsLeft && uploadsOnTheirWay()) {
        m_log.warning(u"the program was ended while a document was on its way; the service may not have it"_s);
    }
    m_uploadsLeft = true;
    m_quitting = true;
    if (m_window.close()) {
        QCoreApplication::quit();
    }
}

void QuitGuard::askAboutUploads() {
    m_asking = true;
    // The first answer, which Enter and Escape give as well, loses nothing.
    const QStringList answers{tr("Weiter hochladen"), tr("Trotzdem beenden")};
    QCoro::Task<int> asked = askAlert(
        &m_window, tr("Beenden?"),
        tr("Ein Dokument wird noch hochgeladen. Wenn du jetzt beendest, kommt es nicht beim Dienst an."), answers);
    // docs/logic_units.md (results for a QObject): no answer reaches a guard that is gone.
    QCoro::connect(std::move(asked), this, [this](int answer) {
        m_asking = false;
        if (answer == 1) {
            m_uploadsLeft = true;
            m_window.close(); // on to the edits and the printer
        }
    });
}

void QuitGuard::lookAtEdits() {
    if (!editsOnTheirWay()) {
        closeForGood();
    } else if (m_clock.now() >= *m_waitingUntil) {
        m_log.warning(u"an edit had no answer within "_s + QString::number(kEditWait.count()) +
                      u" s when the program ended; the service may not have it"_s);
        closeForGood();
    } else {
        m_clock.callAfter(kLookAgain, this, [this] { lookAtEdits(); });
    }
}

void QuitGuard::closeForGood() {
    m_closing = true;
    if (m_window.close() && m_quitting) {
        QCoreApplication::quit();
    }
}

} // namespace quirevo
