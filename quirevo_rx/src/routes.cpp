#include "routes.h"

#include "app_scope.h"
#include "pages/placeholder_page.h"
#include "pages/register_page.h"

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
        placeholder(u"/"_s, u"JoblistPage"_s),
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

} // namespace quirevo
