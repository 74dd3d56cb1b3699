/*
 * Turns a route name into a screen on the navigator. A table built once pairs each name with a
 * function that makes its page. openRoute looks the name up, builds the page from the app scope
 * and the session's units, pushes it, and then reports the name to a crash reporter if one is
 * plugged in. Pages are made anew for each opening; the table holds no widgets.
 */
#include "routes.h"

#include "app_scope.h"
#include "common/logger.h"
#include "pages/credit/credit_page.h"
#include "pages/credit/transactions_page.h"
#include "pages/joblist/joblist_page.h"
#include "pages/register_page.h"
#include "pages/settings/advanced_settings_page.h"
#include "pages/settings/appearance_settings_page.h"
#include "pages/settings/diagnostics_page.h"
#include "pages/settings/language_settings_page.h"
#include "pages/settings/printing_settings_page.h"
#include "pages/settings/security_settings_page.h"
#include "pages/settings/settings_page.h"
#include "pages/settings/user_settings_page.h"
#include "platform/crash_reporter.h"
#include "widgets/navigator.h"

namespace quirevo {

using namespace Qt::StringLiterals;

namespace {

// A screen built from what the app and the session hand down.
template <class Page>
Route screen(QString name, QString className) {
    // The lambda captures nothing, so filling the table creates no page. The page is made without
    // a parent when build is called, and openRoute hands it straight to the navigator.
    return Route{std::move(name), std::move(className),
                 [](const AppScope& app, const SessionUnits& units) -> QWidget* { return new Page(app, units); }};
}

// A screen that needs only what the app holds.
template <class Page>
Route appScreen(QString name, QString className) {
    return Route{std::move(name), std::move(className),
                 [](const AppScope& app, const SessionUnits&) -> QWidget* { return new Page(app); }};
}

} // namespace

const std::vector<Route>& routeTable() {
    // Built at the first call and constant from then on, so the pointers that findRoute gives out
    // stay valid until the program ends. A page with the constructor arguments (app, units) or
    // (app) fits a helper; RegisterPage takes other ones and has its own lambda.
    static const std::vector<Route> table{
        Route{u"/"_s, u"JoblistPage"_s,
              [](const AppScope& app, const SessionUnits& units) -> QWidget* { return new JoblistPage(app, units); }},
        screen<SettingsPage>(u"/settings"_s, u"SettingsPage"_s),
        screen<UserSettingsPage>(u"/settings/user"_s, u"UserSettingsPage"_s),
        appScreen<AdvancedSettingsPage>(u"/settings/advanced"_s, u"AdvancedSettingsPage"_s),
        appScreen<PrintingSettingsPage>(u"/settings/printing"_s, u"PrintingSettingsPage"_s),
        screen<DiagnosticsPage>(u"/settings/diagnostics"_s, u"DiagnosticsPage"_s),
        appScreen<AppearanceSettingsPage>(u"/settings/appearance"_s, u"AppearanceSettingsPage"_s),
        screen<SecuritySettingsPage>(u"/settings/security"_s, u"SecuritySettingsPage"_s),
        appScreen<LanguageSettingsPage>(u"/settings/language"_s, u"LanguageSettingsPage"_s),
        Route{u"/register"_s, u"RegisterPage"_s,
              [](const AppScope& app, const SessionUnits& units) -> QWidget* {
                  return new RegisterPage(units.auth, app.clock);
              }},
        screen<TransactionsPage>(u"/credit/transactions"_s, u"TransactionsPage"_s),
        screen<CreditPage>(u"/credit"_s, u"CreditPage"_s),
    };
    return table;
}

const Route* findRoute(const QString& name) {
    for (const Route& route : routeTable()) {
        // The whole name must match, including case: "/settings/user" never falls back to
        // "/settings", so the order of the entries does not matter as long as names are unique.
        if (route.name == name) {
            return &route;
        }
    }
    return nullptr;
}

bool openRoute(Navigator& navigator, const AppScope& app, const SessionUnits& units, const QString& name) {
    static Logger log(u"Routes"_s);
    const Route* route = findRoute(name);
    // An unknown name leaves the navigator as it was, since nothing has been built yet.
    if (!route) {
        log.warning(u"no screen for route "_s + name);
        return false;
    }
    navigator.push(route->build(app, units));
    log.fine(u"showing route "_s + name);
    // The reporter is optional. It is told after the push, so a name that was not found is never
    // recorded as a visited screen.
    if (auto* reporter = app.plugins.find<CrashReporter>()) {
        reporter->recordNavigation(name);
    }
    return true;
}

} // namespace quirevo
