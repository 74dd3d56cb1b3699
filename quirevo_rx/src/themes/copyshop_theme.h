#pragma once

#include "orbel_theme/theme_definition.h"

namespace quirevo {

// Pink and teal in the toolkit's default font. Built at its first use, then shared.
const ThemeDefinition& copyshopTheme();

} // namespace quirevo
