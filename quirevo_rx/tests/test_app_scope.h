#pragma once

#include <QStringList>

#include "app_scope.h"
#include "app_settings.h"
#include "blocs/camera_bloc.h"
#include "blocs/locale_bloc.h"
#include "blocs/theme_bloc.h"
#include "fake_clock.h"
#include "fake_db_store.h"
#include "platform/plugin_registry.h"

namespace quirevo::test {

// What the program hands its screens and session, on the fake clock and store: a fixture
// derives from it to have each part under its usual name.
struct TestAppScope {
    FakeClock clock;
    FakeDBStore store;
    AppSettings settings;
    PluginRegistry plugins;
    UnitPtr<ThemeBloc> theme = makeUnit<ThemeBloc>(store);
    UnitPtr<CameraBloc> camera = makeUnit<CameraBloc>(store);
    UnitPtr<LocaleBloc> locale = makeUnit<LocaleBloc>(QStringList{QStringLiteral("en"), QStringLiteral("de")});
    AppScope scope{settings, TargetPlatform::Linux, plugins, DBStoreProvider(store), *theme, *camera, *locale, clock};
};

} // namespace quirevo::test
