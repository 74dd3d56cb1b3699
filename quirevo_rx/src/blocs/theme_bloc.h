#pragma once

#include "blocs/theme_events.h"
#include "blocs/theme_state.h"
#include "common/logic_unit.h"

namespace quirevo {

class DBStore;
class SystemColorScheme;

// The colour theme of the whole app. Every choice is stored in the "theme" setting before it is
// published. Following the desktop ("system") shows the dark theme while the desktop prefers
// dark windows and the Orbel theme otherwise, and changes with the desktop's preference.
class ThemeBloc final : public LogicUnit<ThemeEvent, ThemeState::Ptr> {
    Q_OBJECT

public:
    // Without `system` the desktop is taken to prefer light windows.
    explicit ThemeBloc(DBStore& store, SystemColorScheme* system = nullptr);

    // Chooses the theme stored in the settings read at opening; an unknown or missing value
    // keeps the Orbel theme and stores nothing.
    void onStart();

    void onSetNeutralTheme();
    void onSetOrbelTheme();
    void onSetDarkTheme();
    void onSetCopyshopTheme();
    void onSetSystemTheme();

protected:
    QCoro::Task<> handle(ThemeEvent event) override;

private:
    ~ThemeBloc() override = default; // see LogicUnitBase

    ThemeState::Ptr systemState() const;

    DBStore& m_store;
    SystemColorScheme* m_system = nullptr;
};

} // namespace quirevo
