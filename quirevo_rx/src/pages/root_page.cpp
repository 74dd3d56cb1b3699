#include "root_page.h"

#include "app_settings.h"
#include "auth/auth_bloc.h"
#include "backend_environment.h"
#include "db/db_store.h"
#include "joblist/joblist_bloc.h"
#include "journal/journal_bloc.h"
#include "pages/login_form.h"
#include "pages/login_page.h"
#include "pages/webview_page.h"
#include "pdf_creation/pdf_creation_bloc.h"
#include "pdf_download/pdf_bloc.h"
#include "blocs/camera_bloc.h"
#include "blocs/theme_bloc.h"
#include "platform/crash_reporter.h"
#include "platform/system_tray.h"
#include "platform/url_opener.h"
#include "platform/web_view.h"
#include "platform/window_frame.h"
#include "preview/preview_bloc.h"
#include "print_queue/print_queue_bloc.h"
#include "routes.h"
#include "tokens/tokens_bloc.h"
#include "upload/upload_bloc.h"
#include "user/user_bloc.h"
#include "widgets/busy_indicator.h"
#include "widgets/navigator.h"

#include <QApplication>
#include <QDialog>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QNetworkAccessManager>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QStackedLayout>
#include <QTimer>
#include <QVBoxLayout>

namespace quirevo {

using namespace Qt::StringLiterals;

struct RootPage::OwnedUnits {
    UnitPtr<JoblistBloc> joblist;
    UnitPtr<UserBloc> user;
    UnitPtr<UploadBloc> upload;
    UnitPtr<JournalBloc> journal;
    UnitPtr<PreviewBloc> preview;
    UnitPtr<PdfBloc> pdf;
    UnitPtr<PrintQueueBloc> printQueue;
    UnitPtr<TokensBloc> tokens;
    UnitPtr<PdfCreationBloc> pdfCreation;
};

QString loginErrorMessage(const ApiException& error, const QString& supportAddress) {
    const int status = error.statusCode();
    if (status == 0) {
        return u"Der Login dauert zu lange, bitte überprüfe deine Internetverbindung"_s;
    }
    if (status == 401) {
        return u"Fehler: Name oder Passwort ist falsch/Nutzer nicht vorhanden"_s;
    }
    if (status == 400 || (status >= 402 && status <= 499)) {
        return u"Fehler: Anfrage war fehlerhaft. Falls mehr Fehler auftreten bitte App neu starten"_s;
    }
    if (status >= 500 && status <= 599) {
        return u"Fehler: Fehler auf dem Server - Bitte unter "_s + supportAddress + u" melden"_s;
    }
    return u"Fehler: "_s + error.toString();
}

namespace {

std::unique_ptr<BackendEnvironment> environmentUnless(Backend* given, QNetworkAccessManager& client,
                                                      const AppSettings& settings) {
    if (given) {
        return nullptr;
    }
    return std::make_unique<BackendEnvironment>(
        client, BackendEnvironment::Options{.host = settings.backendHost, .caFile = settings.caFile});
}

} // namespace

template <class Fn>
void RootPage::forEachBackendUnit(Fn&& fn) {
    fn(*m_owned->joblist);
    fn(*m_owned->user);
    fn(*m_owned->upload);
    fn(*m_owned->journal);
    fn(*m_owned->preview);
    fn(*m_owned->pdf);
    fn(*m_owned->printQueue);
    fn(*m_owned->tokens);
}

template <class Unit>
void RootPage::watchFor401(Unit& unit) {
    unit.listen(this, [this](const auto& state) {
        if (state && state->isException && state->error && state->error->statusCode() == 401) {
            _for401(*state);
        }
    });
}

RootPage::RootPage(const AppScope& app, Clock& clock, Backend* backend, QWidget* parent)
    : QWidget(parent)
    , m_app(app)
    , m_client(std::make_unique<QNetworkAccessManager>())
    , m_environment(environmentUnless(backend, *m_client, app.settings))
    , m_backend(backend ? *backend : *m_environment)
    , m_auth(makeUnit<AuthBloc>(m_backend, clock)) {
    setObjectName(u"rootPage"_s);
    m_layout = new QStackedLayout(this);

    m_owned = std::make_unique<OwnedUnits>(OwnedUnits{
        makeUnit<JoblistBloc>(m_backend),
        makeUnit<UserBloc>(m_backend),
        makeUnit<UploadBloc>(m_backend),
        makeUnit<JournalBloc>(m_backend),
        makeUnit<PreviewBloc>(m_backend, clock),
        makeUnit<PdfBloc>(m_backend),
        makeUnit<PrintQueueBloc>(m_backend),
        makeUnit<TokensBloc>(m_backend),
        makeUnit<PdfCreationBloc>(),
    });
    m_units = std::make_unique<SessionUnits>(SessionUnits{*m_auth, *m_owned->joblist, *m_owned->user,
                                                          *m_owned->upload, *m_owned->journal, *m_owned->preview,
                                                          *m_owned->pdf, *m_owned->printQueue, *m_owned->tokens,
                                                          *m_owned->pdfCreation});
    // One subscription per unit for the whole run: every state after a login passes the 401 check.
    forEachBackendUnit([this](auto& unit) { watchFor401(unit); });

    if (isDesktop(m_app.platform)) {
        setUpTray();
    }

    draw(m_auth->state());
    m_auth->listen(this, [this](const AuthState::Ptr& state) { draw(state); });
    QTimer::singleShot(0, this, [this] { checkExistingToken(); });
}

RootPage::~RootPage() = default;

QCoro::Task<> RootPage::checkExistingToken() {
    QPointer<RootPage> self(this);
    try {
        co_await m_app.dbStore.store().openDb();
        if (!self) {
            co_return;
        }
        m_storedToken = co_await m_app.dbStore.store().getCurrentToken();
    } catch (const std::exception& e) {
        if (!self) {
            co_return;
        }
        m_log.warning(u"no stored login: "_s + QString::fromUtf8(e.what()));
    }
    if (!self) {
        co_return;
    }
    if (m_storedToken) {
        m_auth->onTokenLogin(*m_storedToken);
    }
    startPreferenceUnits();
    m_startCheckDone = true;
}

void RootPage::startPreferenceUnits() {
    m_app.cameraBloc.onStart();
    m_app.themeBloc.onStart();
}

void RootPage::draw(const AuthState::Ptr& state) {
    if (state->isAuthorized) {
        if (state->persistent.value_or(false) && state->token) {
            rememberToken(*state->token);
        }
        showMain(state->token.value_or(QString()));
        return;
    }
    m_mainShown = false;
    if (state->isBusy) {
        showProgress();
    } else if (state->isException && state->error) {
        showLogin(loginErrorMessage(*state->error, m_app.settings.supportAddress));
    } else if (state->isRegistered) {
        showLogin(u"Registrierung erfolgreich, bitte logge dich nun ein"_s);
    } else {
        showLogin(std::nullopt);
    }
}

QCoro::Task<> RootPage::rememberToken(QString token) {
    // Not awaited by the drawing: if it fails, the next start simply asks for the login again.
    try {
        // A quick login can finish before the start-up opening has; opening again waits for it.
        co_await m_app.dbStore.store().openDb();
        co_await m_app.dbStore.store().insertToken(token);
    } catch (const std::exception& e) {
        m_log.warning(u"could not remember the login: "_s + QString::fromUtf8(e.what()));
    }
}

QCoro::Task<> RootPage::_for401(const CommonState& /*state*/) {
    QPointer<RootPage> self(this);
    m_auth->onLogout();
    try {
        co_await m_app.dbStore.store().openDb();
        co_await m_app.dbStore.store().clearTokens();
    } catch (const std::exception& e) {
        m_log.warning(u"could not clear the stored login: "_s + QString::fromUtf8(e.what()));
    }
    if (!self) {
        co_return;
    }
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (auto* dialog = qobject_cast<QDialog*>(widget); dialog && dialog->isVisible()) {
            dialog->reject();
        } else if (auto* menu = qobject_cast<QMenu*>(widget); menu && menu->isVisible()) {
            menu->close();
        }
    }
    if (Navigator* outer = Navigator::of(this)) {
        outer->popToFirst();
    }
}

void RootPage::setBody(QWidget* body) {
    if (auto* login = qobject_cast<LoginPage*>(m_body.data())) {
        m_enteredUsername = login->form()->username();
        m_enteredPersistent = login->form()->persistent();
    }
    if (m_body) {
        m_layout->removeWidget(m_body);
        m_body->deleteLater();
    }
    m_body = body;
    m_layout->addWidget(body);
    m_layout->setCurrentWidget(body);
}

void RootPage::showLogin(std::optional<QString> message) {
    m_inner = nullptr;
    auto* login = new LoginPage(*m_auth, std::move(message));
    connect(login, &LoginPage::helpRequested, this, &RootPage::openGuide);
    setBody(login);
    login->form()->restore(m_enteredUsername, m_enteredPersistent);
}

void RootPage::showProgress() {
    m_inner = nullptr;
    auto* page = new QWidget;
    page->setObjectName(u"progressPage"_s);
    auto* layout = new QVBoxLayout(page);
    layout->addStretch();
    auto* spinner = new BusyIndicator(page, 2);
    layout->addWidget(spinner, 0, Qt::AlignHCenter);
    auto* text = new QLabel(u"Einloggen..."_s, page);
    text->setAlignment(Qt::AlignCenter);
    layout->addWidget(text);
    layout->addStretch();
    setBody(page);
}

void RootPage::showMain(const QString& token) {
    forEachBackendUnit([&token](auto& unit) { unit.onStart(token); });
    if (m_mainShown) {
        return; // the same login again: the screens stay where they are
    }
    m_mainShown = true;
    restartNavigation();
}

void RootPage::restartNavigation() {
    if (!m_mainShown) {
        return;
    }
    auto* navigator = new Navigator;
    navigator->setObjectName(u"innerNavigator"_s);
    m_inner = navigator;
    setBody(navigator);
    openRoute(u"/"_s);
}

bool RootPage::openRoute(const QString& name) {
    const Route* route = findRoute(name);
    if (!route || !m_inner) {
        m_log.warning(u"no screen for route "_s + name);
        return false;
    }
    m_inner->push(route->build(m_app, *m_units));
    m_log.fine(u"showing route "_s + name);
    if (auto* reporter = m_app.plugins.find<CrashReporter>()) {
        reporter->recordNavigation(name);
    }
    return true;
}

bool RootPage::goBack() {
    if (m_inner && m_inner->pop()) {
        return true;
    }
    Navigator* outer = Navigator::of(this);
    return outer && outer->pop();
}

void RootPage::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Back || (event->key() == Qt::Key_Left && event->modifiers() == Qt::AltModifier)) {
        goBack();
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}

void RootPage::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::BackButton) {
        goBack();
        event->accept();
        return;
    }
    QWidget::mousePressEvent(event);
}

void RootPage::setUpTray() {
    auto* tray = m_app.plugins.find<SystemTray>();
    auto* frame = m_app.plugins.find<WindowFrame>();
    if (!tray || !frame) {
        return;
    }
    const bool windows = m_app.platform == TargetPlatform::Windows;
    const bool macos = m_app.platform == TargetPlatform::MacOs;
    const QString icon = windows ? u":/images/favicon.ico"_s : u":/images/icon_hires.png"_s;
    const QString title = macos ? QString() : u"Orbel Quirevo"_s;
    std::vector<TrayMenuItem> menu{
        {u"Show"_s, [frame] { frame->show(); }},
        {u"Hide"_s, [frame] { frame->hide(); }},
        {u"Exit"_s, [frame] { frame->close(); }},
    };
    if (!tray->setUp(icon, title, title, std::move(menu))) {
        m_log.info(u"no system tray on this desktop"_s);
    }
}

void RootPage::openGuide() {
    const QUrl address = m_app.settings.guidePageUrl();
    auto* opener = m_app.plugins.find<UrlOpener>();
    if (!opener) {
        return;
    }
    Navigator* outer = Navigator::of(this);
    if (isMobile(m_app.platform) && outer) {
        QSslConfiguration ssl = QSslConfiguration::defaultConfiguration();
        if (!m_app.settings.caFile.isEmpty()) {
            ssl.addCaCertificates(QSslCertificate::fromPath(m_app.settings.caFile));
        }
        outer->push(new WebviewPage(u"Anleitung"_s, address, *opener, createWebView(nullptr, ssl)));
        return;
    }
    opener->openUrl(address);
}

} // namespace quirevo
