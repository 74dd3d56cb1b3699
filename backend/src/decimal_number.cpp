#include "decimal_number.h"

#include <charconv>

namespace quirevo::backend {

std::optional<std::int64_t> parseDecimal(std::string_view text, std::int64_t limit) {
    // Unsigned, so that from_chars takes no minus sign either; it never takes a plus or a blank.
    std::uint64_t value = 0;
    const char* end = text.data() + text.size();
    const auto [stop, error] = std::from_chars(text.data(), end, value);
    if (text.empty() || error != std::errc{} || stop != end || limit < 0 || value > static_cast<std::uint64_t>(limit)) {
        return std::nullopt;
    }
    return static_cast<std::int64_t>(value);
}

} // namespace quirevo::backend
