#pragma once

#include <QObject>
#include <QPointer>
#include <memory>

#include <qcoro/qcorotask.h>

#include "app_scope.h"
#include "app_translator.h"
#include "blocs/theme_state.h"
#include "common/logger.h"
#include "common/logic_unit.h"

class QMainWindow;
class QTranslator;

namespace quirevo {

class Backend;
class Clock;
class HiddenStart;
class Keychain;
class MobileDBStore;
class Navigator;
class RootPage;
class Session;

// The app shell: owns the local store, the preference units and the login session, applies theme
// and language, and shows the root screen inside the window's outermost navigation.
class Quirevo final : public QObject {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(Quirevo)

public:
    // `keychain`, `clock` and `backend` must outlive the shell; without `backend` the session
    // talks to the configured service, without `store` the database file is opened in the path
    // provider's folder. The root screen appears once the stored language is known.
    Quirevo(QMainWindow& window, const AppSettings& settings, PluginRegistry& plugins, Keychain& keychain, Clock& clock,
            Backend* backend = nullptr, std::unique_ptr<DBStore> store = {});
    ~Quirevo() override;

    static const QStringList& supportedLocales();

    Session& session() { return *m_session; }
    RootPage* rootPage() const;
    Navigator* outerNavigator() const;
    DBStore& store();
    ThemeBloc& themeBloc() { return *m_theme; }
    LocaleBloc& localeBloc() { return *m_locale; }
    CameraBloc& cameraBloc() { return *m_camera; }

    // The stored language has been looked up (and applied when there was one).
    bool isLocaleInitialised() const { return m_localeInitialised; }

private:
    void _initLocale();
    void applyStoredLocale(const std::optional<QString>& stored);
    void onThemeChanged(const ThemeState::Ptr& state);
    void applyLocale(const QString& code);
    void showFirstScreen();
    void redraw();

    Logger m_log{QStringLiteral("Quirevo")};
    UnitPtr<LocaleBloc> m_locale;
    std::unique_ptr<DBStore> m_store;
    UnitPtr<ThemeBloc> m_theme;
    ThemeState::Ptr m_shownTheme;
    UnitPtr<CameraBloc> m_camera;
    std::unique_ptr<AppScope> m_scope;
    // Declared after everything it uses, so it goes first.
    std::unique_ptr<Session> m_session;
    std::unique_ptr<HiddenStart> m_hiddenStart; // only in a start without the window
    std::unique_ptr<QTranslator> m_qtTranslator;
    AppTranslator m_appTranslator;
    QPointer<Navigator> m_outer;
    QPointer<RootPage> m_root;
    QString m_appliedLocale;
    bool m_localeInitialised = false;
};

} // namespace quirevo
