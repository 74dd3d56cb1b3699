#pragma once

#include "orbel_theme/theme_definition.h"

namespace quirevo {

// The Orbel colours on dark grey and near-black. Built at its first use, then shared.
const ThemeDefinition& darkTheme();

} // namespace quirevo
