#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace quirevo::backend {

// A number written in decimal digits only, from 0 to `limit`: no sign, no blanks, nothing after
// it; nullopt for anything else, an empty text included.
std::optional<std::int64_t> parseDecimal(std::string_view text, std::int64_t limit);

} // namespace quirevo::backend
