#pragma once

#include "orbel_theme/theme_definition.h"

namespace quirevo {

// The text styles of the Orbel themes, all in "SourceSansPro". Built once, then shared.
const TextStyles& textTheme();

} // namespace quirevo
