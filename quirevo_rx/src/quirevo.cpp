#include "quirevo.h"

#include <QApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QMainWindow>
#include <QTranslator>
#include <stdexcept>

#include "app_settings.h"
#include "blocs/camera_bloc.h"
#include "blocs/locale_bloc.h"
#include "blocs/theme_bloc.h"
#include "common/clock.h"
#include "db/mobile_db_store.h"
#include "db/stored_text.h"
#include "hidden_start.h"
#include "pages/root_page.h"
#include "platform/desktop/autostart_entry.h"
#include "platform/path_provider.h"
#include "platform/system_color_scheme.h"
#include "session.h"
#include "start_at_login.h"
#include "themes/apply_theme.h"
#include "widgets/key_conventions.h"
#include "widgets/navigator.h"

namespace quirevo {

using namespace Qt::StringLiterals;

const QStringList& Quirevo::supportedLocales() {
    static const QStringList codes{u"en"_s, u"de"_s};
    return codes;
}

namespace {

// Should the database not answer, the login appears all the same, in German.
constexpr std::chrono::seconds kLocaleWait{3};

} // namespace

Quirevo::Quirevo(QMainWindow& window, const AppSettings& settings, PluginRegistry& plugins, Keychain& keychain,
                 Clock& clock, Backend* backend, std::unique_ptr<DBStore> store)
    : m_locale(makeUnit<LocaleBloc>(supportedLocales()))
    , m_store(std::move(store)) {
    const TargetPlatform platform = parseTargetPlatform(settings.platform).value_or(buildTargetPlatform());
    if (!m_store) {
        PathProvider* paths = plugins.find<PathProvider>();
        if (!paths) {
            throw std::runtime_error("no path provider registered");
        }
        m_store = std::make_unique<MobileDBStore>(*paths, platform, keychain);
    }
    _initLocale();
    m_theme = makeUnit<ThemeBloc>(*m_store, plugins.find<SystemColorScheme>());
    m_camera = makeUnit<CameraBloc>(*m_store);
    m_scope = std::make_unique<AppScope>(
        AppScope{settings, platform, plugins, DBStoreProvider(*m_store), *m_theme, *m_camera, *m_locale, clock});
    m_session = std::make_unique<Session>(*m_scope, clock, backend);
    if (settings.hidden) {
        m_hiddenStart = std::make_unique<HiddenStart>(*m_scope, window, *m_session);
    }
    if (auto* autostart = plugins.find<AutostartEntry>()) {
        start_at_login::applyDefault(*m_store, *autostart, settings.spoolDir);
    }

    if (m_appliedLocale.isEmpty()) {
        applyLocale(m_locale->state());
    }
    m_shownTheme = m_theme->state();
    quirevo::applyTheme(m_shownTheme->theme);
    installKeyConventions();

    // Each widget is created in its final parent: moving a built screen into the window would
    // style all of it again under the app-wide style sheet.
    m_outer = new Navigator;
    m_outer->setObjectName(u"outerNavigator"_s);
    m_outer->takeWindowBack();
    window.setCentralWidget(m_outer);
    if (m_localeInitialised) {
        showFirstScreen();
    } else {
        clock.callAfter(kLocaleWait, this, [this] { showFirstScreen(); });
    }

    m_theme->listen(this, [this](const ThemeState::Ptr& state) { onThemeChanged(state); });
    m_locale->listen(this, [this](const QString& code) {
        if (code == m_appliedLocale) {
            return; // the stored language, applied before the first screen
        }
        applyLocale(code);
        redraw();
        if (m_root) {
            m_root->redrawLogin();
        }
    });
}

Quirevo::~Quirevo() {
    // The screens hold references into the shell; they go first.
    delete m_outer;
}

DBStore& Quirevo::store() {
    return *m_store;
}
RootPage* Quirevo::rootPage() const {
    return m_root;
}
Navigator* Quirevo::outerNavigator() const {
    return m_outer;
}

void Quirevo::_initLocale() {
    // docs/logic_units.md (results for a QObject): dropped if the shell is gone; its store ends the
    // read then.
    QCoro::connect(readStoredSetting(*m_store, u"locale"_s), this, [this](const StoredText& read) {
        if (read.failure) {
            m_log.warning(u"stored language not read: "_s + *read.failure);
        }
        applyStoredLocale(read.value);
    });
}

void Quirevo::applyStoredLocale(const std::optional<QString>& stored) {
    if (stored && *stored != u"system"_s) {
        // A first screen still to come is drawn in it at once, and the unit's state follows;
        // one already shown (the database was slow) is drawn anew when the unit publishes.
        if (supportedLocales().contains(*stored) && !m_root) {
            applyLocale(*stored);
        }
        m_locale->onSetLocale(*stored);
        // Formatting follows the stored code even when the screens do not know the language.
        QLocale::setDefault(QLocale(*stored));
    }
    m_localeInitialised = true;
    showFirstScreen();
}

void Quirevo::onThemeChanged(const ThemeState::Ptr& state) {
    // The desktop turning dark or light leaves the user where they are; a choice of theme starts
    // the navigation afresh.
    const bool byDesktop = m_shownTheme->followsSystem && state->followsSystem && m_shownTheme->id != state->id;
    m_shownTheme = state;
    quirevo::applyTheme(state->theme);
    if (!byDesktop) {
        redraw();
    }
}

void Quirevo::applyLocale(const QString& code) {
    m_appliedLocale = code;
    QLocale::setDefault(QLocale(code));
    m_appTranslator.apply(code);
    if (m_qtTranslator) {
        QCoreApplication::removeTranslator(m_qtTranslator.get());
    }
    auto translator = std::make_unique<QTranslator>();
    if (translator->load(u"qtbase_"_s + code, QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        QCoreApplication::installTranslator(translator.get());
        m_qtTranslator = std::move(translator);
    } else {
        m_qtTranslator.reset();
        m_log.fine(u"no translation of the toolkit's texts for "_s + code);
    }
}

// The first screen waits for the stored language: a German login shown first would be replaced a
// moment later, with what was being typed into it.
void Quirevo::showFirstScreen() {
    if (!m_outer || m_root) {
        return;
    }
    m_root = new RootPage(*m_scope, *m_session, m_outer);
    m_outer->push(m_root);
}

void Quirevo::redraw() {
    if (m_outer) {
        m_outer->popToFirst();
    }
    if (m_root) {
        m_root->restartNavigation();
    }
}

} // namespace quirevo
