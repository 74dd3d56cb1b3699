#pragma once

#include <QString>
#include <functional>
#include <vector>

class QWidget;

namespace quirevo {

class Navigator;
struct AppScope;
struct SessionUnits;

// One named screen of the navigation after login.
struct Route {
    QString name;
    QString screen;
    std::function<QWidget*(const AppScope&, const SessionUnits&)> build;
};

// The screens the program opens, by route name; "/" is the first page.
const std::vector<Route>& routeTable();
const Route* findRoute(const QString& name);
// Builds the route's screen and shows it on top of `navigator`; false for an unknown route.
bool openRoute(Navigator& navigator, const AppScope& app, const SessionUnits& units, const QString& name);

} // namespace quirevo
