#include "routes.h"

#include "app_scope.h"
#include "common/logger.h"
#include "pages/joblist/joblist_page.h"
#include "pages/placeholder_page.h"
#include "pages/register_page.h"
#include "platform/crash_reporter.h"
#include "widgets/navigator.h"

namespace quirevo {

using namespace Qt::StringLiterals;

namespace {

Route placeholder(QString name, QString screen) {
    return Route{name, screen, [name, screen](const AppScope&, const SessionUnits&) -> QWidget* {
                     return new PlaceholderPage(name, screen);
                 }};
}

} // namespace

const std::vector<Route>& routeTable() {
    static const std::vector<Route> table{
        Route{u"/"_s, u"JoblistPage"_s,
              [](const AppScope& app, const SessionUnits& units) -> QWidget* { return new JoblistPage(app, units); }},
        placeholder(u"/settings"_s, u"SettingsPage"_s),
        placeholder(u"/settings/user"_s, u"UserSettingsPage"_s),
        placeholder(u"/settings/advanced"_s, u"AdvancedSettingsPage"_s),
        placeholder(u"/settings/appearance"_s, u"AppearanceSettingsPage"_s),
        placeholder(u"/settings/security"_s, u"SecuritySettingsPage"_s),
        placeholder(u"/settings/language"_s, u"LanguageSettingsPage"_s),
        Route{u"/register"_s, u"RegisterPage"_s,
              [](const AppScope& app, const SessionUnits& units) -> QWidget* {
                  return new RegisterPage(units.auth, app.clock);
              }},
        placeholder(u"/credit/transactions"_s, u"TransactionsPage"_s),
        placeholder(u"/credit"_s, u"CreditPage"_s),
    };
    return table;
}

const Route* findRoute(const QString& name) {
    for (const Route& route : routeTable()) {
        if (route.name == name) {
            return &route;
        }
    }
    return nullptr;
}

bool openRoute(Navigator& navigator, const AppScope& app, const SessionUnits& units, const QString& name) {
    static Logger log(u"Routes"_s);
    const Route* route = findRoute(name);
    if (!route) {
        log.warning(u"no screen for route "_s + name);
        return false;
    }
    navigator.push(route->build(app, units));
    log.fine(u"showing route "_s + name);
    if (auto* reporter = app.plugins.find<CrashReporter>()) {
        reporter->recordNavigation(name);
    }
    return true;
}

} // namespace quirevo
