#pragma once

#include "orbel_theme/theme_definition.h"

namespace quirevo {

// Light, coral and dark teal. Built at its first use, then shared.
const ThemeDefinition& orbelTheme();

} // namespace quirevo
