#pragma once

#include <QWidget>

#include "app_scope.h"

namespace quirevo {

// The side panel of the home screen: the account, then the ways to the credit, the settings, the
// about box, the instructions and the logout.
class MainDrawer final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(MainDrawer)

public:
    static constexpr int kWidth = 256;

    MainDrawer(const AppScope& app, const SessionUnits& units, QWidget* parent = nullptr);

    void showAbout();
    void logout();

signals:
    // A route of the route table to open above the home screen.
    void routeRequested(const QString& route);

private:
    const AppScope& m_app;
    SessionUnits m_units;
};

} // namespace quirevo
