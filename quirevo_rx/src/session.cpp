#include "session.h"

#include <QApplication>
#include <QMainWindow>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPointer>
#include <QTimer>

#include "app_settings.h"
#include "auth/auth_bloc.h"
#include "backend_environment.h"
#include "blocs/camera_bloc.h"
#include "blocs/theme_bloc.h"
#include "common/timeout.h"
#include "db/db_store.h"
#include "db/stored_text.h"
#include "intake/document_intake.h"
#include "intake/spool_watcher.h"
#include "job_notices.h"
#include "joblist_polling.h"
#include "print_confirmation.h"
#include "print_queue/print_queue_bloc.h"
#include "unit_owner.h"

namespace quirevo {

using namespace Qt::StringLiterals;

namespace {

// How long a logout waits for the printer's release to be answered.
constexpr std::chrono::seconds kReleaseWait{3};

// Suspends its waiter until open() is called; does not suspend once it was.
struct Latch {
    std::coroutine_handle<> waiter;
    bool isOpen = false;

    void open() {
        isOpen = true;
        if (auto w = std::exchange(waiter, {})) {
            w.resume();
        }
    }

    // Awaited as a fresh value: GCC 12 may copy an awaited object that is not one.
    struct Awaiter {
        Latch& latch;
        bool await_ready() const noexcept { return latch.isOpen; }
        void await_suspend(std::coroutine_handle<> h) noexcept { latch.waiter = h; }
        void await_resume() const noexcept {}
    };
};

QCoro::Task<bool> opened(std::shared_ptr<Latch> latch) {
    const std::shared_ptr<Latch> kept = latch; // GCC 12: see docs/logic_units.md (by-value parameters)
    co_await Latch::Awaiter{*kept};
    co_return true;
}

std::unique_ptr<BackendEnvironment> environmentFor(QNetworkAccessManager* client, const AppSettings& settings,
                                                   Clock& clock) {
    if (!client) {
        return nullptr;
    }
    return std::make_unique<BackendEnvironment>(
        *client, BackendEnvironment::Options{.host = settings.backendHost, .caFile = settings.caFile, .clock = &clock});
}

std::unique_ptr<BackendEnvironment> webEnvironmentFor(QNetworkAccessManager* client, const AppSettings& settings,
                                                      Clock& clock) {
    if (!client) {
        return nullptr;
    }
    return std::make_unique<BackendEnvironment>(
        *client, BackendEnvironment::Options{
                     .host = settings.webHost, .caFile = settings.caFile, .basePath = u""_s, .clock = &clock});
}

// The window whose lower edge shows the session's messages: the program's main window, also
// while a dialog covers it or a screen of it is being built anew.
QWidget* messageWindow() {
    QWidget* hidden = nullptr;
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (!qobject_cast<QMainWindow*>(widget)) {
            continue;
        }
        if (widget->isVisible()) {
            return widget;
        }
        hidden = hidden ? hidden : widget;
    }
    return hidden;
}

} // namespace

Session::Session(const AppScope& app, Clock& clock, Backend* backend, QObject* parent)
    : QObject(parent)
    , m_app(app)
    , m_client(backend ? nullptr : std::make_unique<QNetworkAccessManager>())
    , m_environment(environmentFor(m_client.get(), app.settings, clock))
    , m_webEnvironment(webEnvironmentFor(m_client.get(), app.settings, clock))
    , m_backend(backend ? *backend : *m_environment, m_exchanges, clock)
    , m_webHost(backend ? *backend : *m_webEnvironment, m_exchanges, clock)
    , m_owner(std::make_unique<UnitOwner>(m_backend, clock))
    , m_units(std::make_unique<SessionUnits>(*m_owner, m_webHost)) {
    if (!app.settings.spoolDir.isEmpty()) {
        m_spool = new SpoolWatcher(app, m_units->upload, app.settings.spoolDir, this);
    }
    m_units->spool = m_spool;
    m_units->logout = [this] { logout(); };
    m_units->service = &m_backend;
    m_units->exchanges = &m_exchanges;
    // Its batches and conversions outlive the screens that handed the files over.
    m_intake = new DocumentIntake(app, *m_units, messageWindow, this);
    m_units->intake = m_intake;
    m_polling = new JoblistPolling(clock, m_units->joblist, m_units->upload, this);
    m_units->polling = m_polling;
    m_notices = new JobNotices(app, *m_units, this);
    m_printConfirmation = new PrintConfirmation(app, *m_units, messageWindow, this);
    // One subscription per unit for the whole run: every state after a login passes the 401 check.
    for (const UnitOwner::ServiceUnit& unit : m_owner->serviceUnits()) {
        unit.watch(this, [this](int status) {
            if (status == 401) {
                _for401();
            }
        });
    }
    // Listens before any screen does, so the units hold the token before a screen asks them for data.
    m_units->auth.listen(this, [this](const AuthState::Ptr& state) { onAuthState(state); });
    QTimer::singleShot(0, this, [this] { checkExistingToken(); });
}

Session::~Session() {
    // Units first, so that nothing answers into them; then the calls still on the wire end with an
    // error while the environment they were sent through still exists.
    delete m_printConfirmation;
    delete m_notices;
    delete m_polling;
    delete m_intake;
    delete m_spool;
    m_units.reset();
    m_owner.reset();
    if (m_client) {
        for (QNetworkReply* reply : m_client->findChildren<QNetworkReply*>()) {
            reply->abort();
        }
    }
}

void Session::checkExistingToken() {
    // docs/logic_units.md (results for a QObject): the answer is dropped once the session is gone.
    QCoro::connect(readStoredToken(m_app.dbStore.store()), this, [this](const StoredText& stored) {
        if (stored.failure) {
            m_log.warning(u"no stored login: "_s + *stored.failure);
        }
        if (stored.value) {
            m_units->auth.onTokenLogin(*stored.value);
        }
        m_app.cameraBloc.onStart();
        m_app.themeBloc.onStart();
        m_startCheckDone = true;
        emit startCheckDone();
    });
}

void Session::onAuthState(const AuthState::Ptr& state) {
    if (!state->isAuthorized) {
        return;
    }
    m_loginEnded = false;
    const QString token = state->token.value_or(QString());
    if (state->persistent.value_or(false) && state->token) {
        rememberToken(token);
    }
    // Nothing of a login before reaches the screens of this one: they start from empty (busy)
    // until the units' first answers for this login.
    for (const UnitOwner::ServiceUnit& unit : m_owner->serviceUnits()) {
        unit.start(token);
    }
}

QCoro::Task<> Session::rememberToken(QString token) {
    // Not awaited by anyone: if it fails, the next start simply asks for the login again.
    // Guarded, not connected: each step reads the logout count (docs/logic_units.md, results for a QObject).
    QPointer<Session> self(this);
    DBStore& store = m_app.dbStore.store();
    const quint64 forgotten = m_tokenForgotten;
    try {
        // A quick login can finish before the start-up opening has; opening again waits for it.
        co_await store.openDb();
        if (!self || forgotten != m_tokenForgotten) {
            co_return;
        }
        const TokenStorage storage = co_await store.insertToken(token);
        // A logout while the write was on its way: its clearing may have come first.
        if (self && forgotten != m_tokenForgotten) {
            co_await store.clearTokens();
        } else if (self && storage != TokenStorage::Keychain) {
            emit loginKeptInFile(storage);
        }
    } catch (const std::exception& e) {
        if (self) {
            m_log.warning(u"could not remember the login: "_s + QString::fromUtf8(e.what()));
        }
    }
}

void Session::logout() {
    endLogin(false);
}

void Session::forgetRememberedLogin() {
    forgetToken();
}

QCoro::Task<> Session::_for401() {
    co_await endLogin(true);
}

QCoro::Task<> Session::endLogin(bool expired) {
    // Every unit that was refused reports it, and a screen may log out at the same time.
    if (m_loginEnded) {
        co_return;
    }
    m_loginEnded = true;
    m_notices->reset();
    // Guarded: release, logout, clearing and the signal follow one another (docs/logic_units.md,
    // results for a QObject).
    QPointer<Session> self(this);
    // The release goes with the login's token, which the logout revokes.
    if (!expired && releasePrinter()) {
        co_await printerReleased();
        if (!self) {
            co_return;
        }
    }
    m_units->auth.onLogout();
    co_await forgetToken();
    if (self && expired) {
        emit loginExpired();
    }
}

bool Session::releasePrinter() {
    PrintQueueBloc& queue = m_units->printQueue;
    if (queue.mayBeReserved()) {
        queue.onDelete();
    }
    return queue.releaseOnItsWay();
}

// Until the release is answered, or for a moment at most.
QCoro::Task<> Session::printerReleased() {
    PrintQueueBloc& queue = m_units->printQueue;
    auto latch = std::make_shared<Latch>();
    const int listener = queue.listen(this, [&queue, latch](const PrintQueueState::Ptr&) {
        if (!queue.releaseOnItsWay()) {
            latch->open();
        }
    });
    // Guarded: the listener goes with the session's units (docs/logic_units.md, results for a QObject).
    QPointer<Session> self(this);
    // GCC 12: see docs/logic_units.md (temporaries in a co_await).
    QCoro::Task<std::optional<bool>> limited = withTimeout(opened(latch), m_app.clock, kReleaseWait);
    co_await std::move(limited);
    latch->open(); // lets the wait end that the time limit left behind
    if (self) {
        queue.unlisten(listener);
    }
}

QCoro::Task<> Session::forgetToken() {
    // Guarded: a step of a logout, which awaits it (docs/logic_units.md, results for a QObject).
    QPointer<Session> self(this);
    DBStore& store = m_app.dbStore.store();
    ++m_tokenForgotten;
    try {
        co_await store.openDb();
        if (!self) {
            co_return;
        }
        co_await store.clearTokens();
    } catch (const std::exception& e) {
        // The login ends all the same; a token left behind is refused at the next start.
        if (self) {
            m_log.warning(u"could not clear the stored login: "_s + QString::fromUtf8(e.what()));
        }
    }
}

} // namespace quirevo
