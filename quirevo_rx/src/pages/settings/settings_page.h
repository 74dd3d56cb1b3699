#pragma once

#include <QWidget>

#include "app_scope.h"

namespace quirevo {

// The settings hub: account, appearance, language and logged-in devices.
class SettingsPage final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(SettingsPage)

public:
    SettingsPage(const AppScope& app, const SessionUnits& units, QWidget* parent = nullptr);

private:
    const AppScope& m_app;
    SessionUnits m_units;
};

} // namespace quirevo
