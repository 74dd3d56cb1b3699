#pragma once

#include <memory>

#include "common/text_form.h"
#include "orbel_theme/theme_definition.h"

namespace quirevo {

// The four themes of the app, in the order the appearance screen lists them.
enum class QuirevoTheme { orbel, dark, neutral, copyshop };

// "QuirevoTheme.orbel"
QString toString(QuirevoTheme theme);

// A new object for every publication, so choosing the current theme again still reaches the
// listeners. The definition is shared, never copied.
class ThemeState final {
public:
    using Ptr = std::shared_ptr<const ThemeState>;

    ThemeState(const ThemeDefinition& definition, QuirevoTheme which)
        : theme(definition)
        , id(which) {}

    static Ptr orbelTheme(const ThemeDefinition& theme);
    static Ptr darkTheme(const ThemeDefinition& theme);
    static Ptr neutralTheme(const ThemeDefinition& theme);
    static Ptr copyshopTheme(const ThemeDefinition& theme);

    const ThemeDefinition& theme;
    const QuirevoTheme id;

    // {theme, id}
    TextMap toMap() const;
    QString toString() const { return toMap().toString(); }
};

} // namespace quirevo
