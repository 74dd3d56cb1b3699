/*
 * Turns a choice of theme into a stored setting and then into a published state. The onSet methods
 * only hand an event to add(). handle() looks up the stored word and the new state through
 * choiceOf(), waits for the store to write the word and then publishes the state. onStart() feeds
 * the word read from the settings back through the same onSet methods, so a restored theme takes
 * the same path as a newly chosen one.
 */
#include "theme_bloc.h"

#include "db/db_store.h"
#include "orbel_theme/dark_theme.h"
#include "orbel_theme/orbel_theme.h"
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

// std::visit needs an overload for each alternative of ThemeEvent, so a new event without one does
// not compile. The comparisons in onStart() have no such check and must be extended by hand with
// the same stored word.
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
    };
    return std::visit(Visitor{}, event);
}

} // namespace

ThemeBloc::ThemeBloc(DBStore& store)
    : LogicUnit(u"ThemeBloc"_s, ThemeState::orbelTheme(orbelTheme()),
                {.event = UnitLog::Event::Prefixed, .transition = UnitLog::Transition::To})
    , m_store(store) {}

// The store must have been opened before, since settings() holds what was read at opening. A
// recognised value is also written back unchanged, because handle() stores before it publishes.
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

QCoro::Task<> ThemeBloc::handle(ThemeEvent event) {
    Choice choice = choiceOf(event);
    // A failed write ends the event here: the theme on screen is always the stored one.
    co_await m_store.insertSetting(kThemeKey, choice.stored);
    publish(std::move(choice.state));
}

} // namespace quirevo
