#include "theme_bloc.h"

#include "db/db_store.h"
#include "orbel_theme/dark_theme.h"
#include "orbel_theme/orbel_theme.h"
#include "platform/system_color_scheme.h"
#include "themes/copyshop_theme.h"
#include "themes/neutral_theme.h"

namespace quirevo {

using namespace Qt::StringLiterals;

namespace {

const QString kThemeKey = u"theme"_s;

// The stored value of each choice; the neutral theme keeps its historic name "brix".
struct Choice {
    QString stored;
    ThemeState::Ptr state;
};

Choice choiceOf(const ThemeEvent& event) {
    struct Visitor {
        Choice operator()(const ActivateDarkTheme&) const { return {u"dark"_s, ThemeState::darkTheme(darkTheme())}; }
        Choice operator()(const ActivateCopyshopTheme&) const {
            return {u"copyshop"_s, ThemeState::copyshopTheme(copyshopTheme())};
        }
        Choice operator()(const ActivateOrbelTheme&) const {
            return {u"orbel"_s, ThemeState::orbelTheme(orbelTheme())};
        }
        Choice operator()(const ActivateNeutralTheme&) const {
            return {u"brix"_s, ThemeState::neutralTheme(neutralTheme())};
        }
        // Handled apart: their state depends on the desktop.
        Choice operator()(const ActivateSystemTheme&) const { return {}; }
        Choice operator()(const SystemSchemeChanged&) const { return {}; }
    };
    return std::visit(Visitor{}, event);
}

} // namespace

ThemeBloc::ThemeBloc(DBStore& store, SystemColorScheme* system)
    : LogicUnit(u"ThemeBloc"_s, ThemeState::orbelTheme(orbelTheme()),
                {.event = UnitLog::Event::Prefixed, .transition = UnitLog::Transition::To})
    , m_store(store)
    , m_system(system) {
    if (m_system) {
        connect(m_system, &SystemColorScheme::schemeChanged, this, [this] { add(SystemSchemeChanged{}); });
    }
}

void ThemeBloc::onStart() {
    log().info(u"starting and loading theme from settings"_s);
    const auto& settings = m_store.settings();
    const auto found = settings.constFind(kThemeKey);
    const std::optional<QString> stored =
        found == settings.constEnd() ? std::nullopt : std::optional<QString>(found.value());
    log().fine(u"got theme "_s + stored.value_or(u"null"_s));
    if (stored == u"copyshop"_s) {
        onSetCopyshopTheme();
    } else if (stored == u"dark"_s) {
        onSetDarkTheme();
    } else if (stored == u"orbel"_s) {
        onSetOrbelTheme();
    } else if (stored == u"brix"_s) {
        onSetNeutralTheme();
    } else if (stored == u"system"_s) {
        onSetSystemTheme();
    }
}

void ThemeBloc::onSetNeutralTheme() {
    add(ActivateNeutralTheme{});
}
void ThemeBloc::onSetOrbelTheme() {
    add(ActivateOrbelTheme{});
}
void ThemeBloc::onSetDarkTheme() {
    add(ActivateDarkTheme{});
}
void ThemeBloc::onSetCopyshopTheme() {
    add(ActivateCopyshopTheme{});
}
void ThemeBloc::onSetSystemTheme() {
    add(ActivateSystemTheme{});
}

ThemeState::Ptr ThemeBloc::systemState() const {
    if (m_system && m_system->scheme() == SystemColorScheme::Scheme::Dark) {
        return ThemeState::systemTheme(darkTheme(), QuirevoTheme::dark);
    }
    return ThemeState::systemTheme(orbelTheme(), QuirevoTheme::orbel);
}

QCoro::Task<> ThemeBloc::handle(ThemeEvent event) {
    if (std::holds_alternative<SystemSchemeChanged>(event)) {
        // Only while following the desktop, and only a change of theme; the choice stays stored.
        if (state()->followsSystem) {
            ThemeState::Ptr next = systemState();
            if (next->id != state()->id) {
                publish(std::move(next));
            }
        }
        co_return;
    }
    if (std::holds_alternative<ActivateSystemTheme>(event)) {
        co_await m_store.insertSetting(kThemeKey, u"system"_s);
        publish(systemState());
        co_return;
    }
    Choice choice = choiceOf(event);
    // A failed write ends the event here: the theme on screen is always the stored one.
    co_await m_store.insertSetting(kThemeKey, choice.stored);
    publish(std::move(choice.state));
}

} // namespace quirevo
