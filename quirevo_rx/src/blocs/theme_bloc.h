#pragma once

#include "blocs/theme_events.h"
#include "blocs/theme_state.h"
#include "common/logic_unit.h"

namespace quirevo {

class DBStore;

// The colour theme of the whole app. Every choice is stored in the "theme" setting before it is
// published.
class ThemeBloc final : public LogicUnit<ThemeEvent, ThemeState::Ptr> {
    Q_OBJECT

public:
    explicit ThemeBloc(DBStore& store);

    // Chooses the theme stored in the settings read at opening; an unknown or missing value
    // keeps the Orbel theme and stores nothing.
    void onStart();

    void onSetNeutralTheme();
    void onSetOrbelTheme();
    void onSetDarkTheme();
    void onSetCopyshopTheme();

protected:
    QCoro::Task<> handle(ThemeEvent event) override;

private:
    ~ThemeBloc() override = default; // see LogicUnitBase

    DBStore& m_store;
};

} // namespace quirevo
