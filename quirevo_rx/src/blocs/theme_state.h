#pragma once

#include <QObject>
#include <memory>

#include "common/text_form.h"
#include "orbel_theme/theme_definition.h"

namespace quirevo {

// Inline: the namespace only carries the meta-object that names the members.
inline namespace quirevo_theme_meta {
Q_NAMESPACE

// The four themes of the app, in the order the appearance screen lists them.
enum class QuirevoTheme { orbel, dark, neutral, copyshop };
Q_ENUM_NS(QuirevoTheme)

} // namespace quirevo_theme_meta

// "QuirevoTheme.orbel"
QString toString(QuirevoTheme theme);

// A new object for every publication, so choosing the current theme again still reaches the
// listeners. The definition is shared, never copied.
class ThemeState final {
public:
    using Ptr = std::shared_ptr<const ThemeState>;

    ThemeState(const ThemeDefinition& definition, QuirevoTheme which, bool system = false)
        : theme(definition)
        , id(which)
        , followsSystem(system) {}

    static Ptr orbelTheme(const ThemeDefinition& theme);
    static Ptr darkTheme(const ThemeDefinition& theme);
    static Ptr neutralTheme(const ThemeDefinition& theme);
    static Ptr copyshopTheme(const ThemeDefinition& theme);
    // The Orbel or the dark theme as the desktop's preference chose it.
    static Ptr systemTheme(const ThemeDefinition& theme, QuirevoTheme which);

    const ThemeDefinition& theme;
    const QuirevoTheme id;
    // The user chose to follow the desktop, which chose `id`.
    const bool followsSystem;

    // {theme, id}, and follows_system: true when it does
    TextMap toMap() const;
    QString toString() const { return toMap().toString(); }
};

} // namespace quirevo
