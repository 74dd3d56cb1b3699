#include "root_page.h"

#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QMenu>
#include <QStackedLayout>
#include <QVBoxLayout>

#include "app_settings.h"
#include "auth/auth_bloc.h"
#include "job_notices.h"
#include "joblist/joblist_bloc.h"
#include "pages/jobdetails/jobdetails_page.h"
#include "pages/login_form.h"
#include "pages/login_page.h"
#include "pages/open_guide.h"
#include "platform/system_tray.h"
#include "platform/window_frame.h"
#include "routes.h"
#include "session.h"
#include "widgets/busy_indicator.h"
#include "widgets/navigator.h"
#include "widgets/snack_bar.h"

namespace quirevo {

using namespace Qt::StringLiterals;

QString loginErrorMessage(const ApiException& error, const QString& supportAddress) {
    const int status = error.statusCode();
    switch (error.unreached().value_or(Unreached::Other)) {
    case Unreached::Refused:
        return RootPage::tr("Keine Verbindung zum Dienst: Er nimmt gerade keine Verbindungen an. Bitte versuche es "
                            "später noch einmal");
    case Unreached::UnknownHost:
        return RootPage::tr("Der Dienst wurde nicht gefunden, bitte überprüfe deine Internetverbindung");
    case Unreached::Certificate:
        return RootPage::tr("Die Verbindung zum Dienst ist nicht sicher: Sein Zertifikat wurde abgelehnt");
    case Unreached::ClockBehind:
        return RootPage::tr("Das Zertifikat des Dienstes ist nach der Uhr dieses Geräts noch nicht gültig, bitte "
                            "überprüfe Datum und Uhrzeit");
    case Unreached::Other:
        if (error.isNoAnswer()) {
            return RootPage::tr("Die Verbindung zum Dienst wurde unterbrochen, bitte überprüfe deine "
                                "Internetverbindung");
        }
        break;
    }
    if (status == 0) {
        return RootPage::tr("Der Login dauert zu lange, bitte überprüfe deine Internetverbindung");
    }
    if (status == 401) {
        return RootPage::tr("Fehler: Name oder Passwort ist falsch/Nutzer nicht vorhanden");
    }
    if (status == 400 || (status >= 402 && status <= 499)) {
        return RootPage::tr("Fehler: Anfrage war fehlerhaft. Falls mehr Fehler auftreten bitte App neu starten");
    }
    if (status >= 500 && status <= 599) {
        return RootPage::tr("Fehler: Fehler auf dem Server - Bitte unter %1 melden").arg(supportAddress);
    }
    return RootPage::tr("Fehler: %1").arg(error.toString());
}

RootPage::RootPage(const AppScope& app, Session& session, QWidget* parent)
    : QWidget(parent)
    , m_app(app)
    , m_session(session) {
    setObjectName(u"rootPage"_s);
    m_layout = new QStackedLayout(this);

    if (isDesktop(m_app.platform)) {
        setUpTray();
    }

    AuthBloc& auth = m_session.authBloc();
    draw(auth.state());
    auth.listen(this, [this](const AuthState::Ptr& state) { draw(state); });
    connect(&m_session, &Session::loginExpired, this, &RootPage::closeEverythingAbove);
    connect(&m_session, &Session::loginKeptInFile, this, &RootPage::tellLoginKeptInFile);
    connect(&m_session.notices(), &JobNotices::openJobRequested, this, &RootPage::openJob);
    connect(&m_session.notices(), &JobNotices::openCreditRequested, this, [this] {
        showWindow();
        openRoute(u"/credit"_s);
    });
}

RootPage::~RootPage() = default;

// The user asked to be remembered and expects a credential store to keep the login: say where it
// went instead, and let them take it back.
void RootPage::tellLoginKeptInFile(TokenStorage storage) {
    const QString text =
        storage == TokenStorage::FileKeychainRefused
            ? tr("Der Schlüsselbund hat den Login nicht angenommen: Er wird in einer Datei gemerkt, die nur du "
                 "lesen kannst")
            : tr("Kein Schlüsselbund vorhanden: Der Login wird in einer Datei gemerkt, die nur du lesen kannst");
    showSnackBar(this, m_app.clock, text, std::chrono::seconds(10), tr("Nicht merken"),
                 [session = QPointer<Session>(&m_session)] {
                     if (session) {
                         session->forgetRememberedLogin();
                     }
                 });
}

// The order of the tests decides: authorized wins over everything, and busy wins over an error.
// Clearing m_mainShown for any other state makes the next login build a fresh navigator.
void RootPage::draw(const AuthState::Ptr& state) {
    if (state->isAuthorized) {
        showMain();
        return;
    }
    m_mainShown = false;
    if (state->isBusy) {
        showProgress();
    } else if (state->isException && state->error) {
        showLogin(loginErrorMessage(*state->error, m_app.settings.supportAddress));
    } else if (state->isRegistered) {
        showLogin(tr("Registrierung erfolgreich, bitte logge dich nun ein"));
    } else {
        showLogin(std::nullopt);
    }
}

// After a refused token: dialogs and pages that cover the root screen go, so the login shows.
void RootPage::closeEverythingAbove() {
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (auto* dialog = qobject_cast<QDialog*>(widget); dialog && dialog->isVisible()) {
            // Rejecting ends the dialog with the cancelled result, so nothing typed in it counts
            // as confirmed.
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
    // Focusing the root screen (as its navigator does when it comes) focuses what it shows: on
    // the login, the user name.
    setFocusProxy(body);
}

void RootPage::showLogin(std::optional<QString> message) {
    m_inner = nullptr;
    auto* login = new LoginPage(m_session.authBloc(), m_app.clock, std::move(message), m_app.platform, this);
    connect(login, &LoginPage::helpRequested, this, &RootPage::openGuide);
    setBody(login);
    login->form()->restore(m_enteredUsername, m_enteredPersistent);
}

void RootPage::showProgress() {
    m_inner = nullptr;
    auto* page = new QWidget(this);
    page->setObjectName(u"progressPage"_s);
    auto* layout = new QVBoxLayout(page);
    layout->addStretch();
    auto* spinner = new BusyIndicator(page, 2);
    layout->addWidget(spinner, 0, Qt::AlignHCenter);
    auto* text = new QLabel(tr("Einloggen..."), page);
    text->setAlignment(Qt::AlignCenter);
    layout->addWidget(text);
    layout->addStretch();
    setBody(page);
}

void RootPage::showMain() {
    // The same login again leaves the screens where they are.
    if (!m_mainShown) {
        // Set before the call, because restartNavigation() returns at once while it is false.
        m_mainShown = true;
        restartNavigation();
    }
    // Cleared last: setBody() may have just stored the entries again from a login page it
    // replaced.
    m_enteredUsername.clear();
    m_enteredPersistent = false;
}

void RootPage::restartNavigation() {
    if (!m_mainShown) {
        return;
    }
    auto* navigator = new Navigator(this);
    navigator->setObjectName(u"innerNavigator"_s);
    // openRoute() below works on m_inner, so the new navigator has to be stored first. Screens
    // opened in the previous one go with it.
    m_inner = navigator;
    setBody(navigator);
    openRoute(u"/"_s);
}

// Runs the current state through draw() again, so an error text is also built anew, and setBody()
// carries over a name already typed.
void RootPage::redrawLogin() {
    if (!m_mainShown) {
        draw(m_session.authBloc().state());
    }
}

// False without a navigator; the check comes first because the call dereferences it. The qualified
// name is needed, as this member hides the free function of the same name.
bool RootPage::openRoute(const QString& name) {
    return m_inner && quirevo::openRoute(*m_inner, m_app, m_session.units(), name);
}

// Does nothing on a platform where no window frame plugin is found.
void RootPage::showWindow() {
    if (auto* frame = m_app.plugins.find<WindowFrame>()) {
        frame->show();
    }
}

void RootPage::openJob(qint64 id) {
    // The shared pointer keeps this list alive for the whole search.
    const std::shared_ptr<const JobList> jobs = m_session.units().joblist.jobs();
    if (!m_inner || !m_mainShown || !jobs) {
        return;
    }
    for (const Job& job : *jobs) {
        if (job.id == id) {
            // The window comes forward only once the job is found, so a notice for a job no longer
            // in the list leaves it alone.
            showWindow();
            m_inner->push(new JobdetailsPage(m_app, m_session.units(), job));
            return;
        }
    }
}

bool RootPage::onBack() {
    return m_inner && m_inner->isVisible() && m_inner->goBack();
}

void RootPage::setUpTray() {
    auto* tray = m_app.plugins.find<SystemTray>();
    auto* frame = m_app.plugins.find<WindowFrame>();
    // The menu entries work on the frame, so both plugins are required. They capture the bare
    // pointer, so the frame must live as long as the menu can be used.
    if (!tray || !frame) {
        return;
    }
    const bool windows = m_app.platform == TargetPlatform::Windows;
    const bool macos = m_app.platform == TargetPlatform::MacOs;
    const QString icon = windows ? u":/images/favicon.ico"_s : u":/images/icon_hires.png"_s;
    // An empty title on macOS; it serves as both text arguments of setUp().
    const QString title = macos ? QString() : u"Orbel Quirevo"_s;
    std::vector<TrayMenuItem> menu{
        {tr("Show"), [frame] { frame->show(); }},
        {tr("Hide"), [frame] { frame->hide(); }},
        // Closing a hidden window would not end the program: the exit is explicit.
        {tr("Exit"),
         [frame] {
             frame->close();
             QCoreApplication::exit(0);
         }},
    };
    // Not awaited: the tray service reports a desktop without a tray itself.
    tray->setUp(icon, title, title, std::move(menu));
}

void RootPage::openGuide() {
    quirevo::openGuide(this, m_app);
}

} // namespace quirevo
