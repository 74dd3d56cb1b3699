#pragma once

#include "orbel_theme/theme_definition.h"

namespace quirevo {

// Dark teal and mauve on light grey, in the Orbel fonts. Built at its first use, then shared.
const ThemeDefinition& neutralTheme();

} // namespace quirevo
