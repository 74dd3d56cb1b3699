#include "job_options.h"

#include "decimal_number.h"

namespace quirevo::backend {

namespace {

constexpr std::size_t kMaxTextLength = 256;

// The read helpers share one contract: a missing key succeeds and leaves the target as it was, a
// bad value fails and fills the reason if the caller passed one. The target is written only after
// the check.
bool readBool(const nlohmann::ordered_json& patch, const char* key, bool& target, std::string* reason) {
    const auto it = patch.find(key);
    if (it == patch.end()) {
        return true;
    }
    if (!it->is_boolean()) {
        if (reason) {
            *reason = std::string("\"") + key + "\" must be a boolean";
        }
        return false;
    }
    target = it->get<bool>();
    return true;
}

bool readInt(const nlohmann::ordered_json& patch, const char* key, std::int64_t low, std::int64_t high,
             std::int64_t& target, std::string* reason) {
    const auto it = patch.find(key);
    if (it == patch.end()) {
        return true;
    }
    // A number with a fraction part, even 2.0, is refused. The type test must come first, as get
    // on a string would throw. An unsigned value beyond int64 turns negative in the conversion and
    // so falls below the low bound, which is 0 or 1 in the calls here.
    if (!it->is_number_integer() || it->get<std::int64_t>() < low || it->get<std::int64_t>() > high) {
        if (reason) {
            *reason = std::string("\"") + key + "\" must be an integer from " + std::to_string(low) + " to " +
                      std::to_string(high);
        }
        return false;
    }
    target = it->get<std::int64_t>();
    return true;
}

bool readText(const nlohmann::ordered_json& patch, const char* key, std::string& target, std::string* reason) {
    const auto it = patch.find(key);
    if (it == patch.end()) {
        return true;
    }
    // The limit counts UTF-8 bytes, not characters, so 128 two-byte letters fill it.
    if (!it->is_string() || it->get_ref<const std::string&>().size() > kMaxTextLength) {
        if (reason) {
            *reason = std::string("\"") + key + "\" must be a text of at most 256 bytes";
        }
        return false;
    }
    target = it->get<std::string>();
    return true;
}

// Pages count from 1 and have at most 9 digits.
std::optional<std::int64_t> parsePage(std::string_view text) {
    const auto page = parseDecimal(text, 999'999'999);
    return page && *page >= 1 ? page : std::nullopt;
}

} // namespace

nlohmann::ordered_json JobOptions::toJson() const {
    return {{"color", color},
            {"duplex", duplex},
            {"copies", copies},
            {"collate", collate},
            {"a3", a3},
            {"range", range},
            {"nup", nup},
            {"nuppageorder", nuppageorder},
            {"keep", keep},
            {"bypass", bypass},
            {"displayname", displayname}};
}

std::optional<JobOptions> JobOptions::merged(const JobOptions& base, const nlohmann::ordered_json& patch,
                                             std::string* reason) {
    if (!patch.is_object()) {
        if (reason) {
            *reason = "options must be a JSON object";
        }
        return std::nullopt;
    }
    // Work goes on in a copy, so a patch with one bad key changes nothing.
    JobOptions out = base;
    // The chain stops at the first failure, so the reason names the first bad key in this order.
    // Unknown keys in the patch are ignored.
    const bool ok = readBool(patch, "color", out.color, reason) && readInt(patch, "duplex", 0, 2, out.duplex, reason) &&
                    readInt(patch, "copies", 1, 999, out.copies, reason) &&
                    readBool(patch, "collate", out.collate, reason) && readBool(patch, "a3", out.a3, reason) &&
                    readText(patch, "range", out.range, reason) && readInt(patch, "nup", 1, 4, out.nup, reason) &&
                    readInt(patch, "nuppageorder", 0, 3, out.nuppageorder, reason) &&
                    readBool(patch, "keep", out.keep, reason) && readBool(patch, "bypass", out.bypass, reason) &&
                    readText(patch, "displayname", out.displayname, reason);
    if (!ok) {
        return std::nullopt;
    }
    // readInt can check only a span, so the 3 inside 1 to 4 is ruled out here.
    if (out.nup == 3) {
        if (reason) {
            *reason = "\"nup\" must be 1, 2 or 4";
        }
        return std::nullopt;
    }
    if (!parsePageRange(out.range)) {
        if (reason) {
            *reason = "\"range\" does not parse";
        }
        return std::nullopt;
    }
    return out;
}

// One unacceptable value drops all stored options to the defaults, not just that key. Keys missing
// from the stored text take their defaults as well, so older records without a key still load.
JobOptions JobOptions::fromStored(std::string_view text) {
    const auto value = nlohmann::ordered_json::parse(text, nullptr, false);
    if (value.is_discarded()) {
        return {};
    }
    return merged(JobOptions{}, value).value_or(JobOptions{});
}

std::optional<std::vector<PageSpan>> parsePageRange(std::string_view range) {
    std::vector<PageSpan> spans;
    // An empty range is valid and gives an empty list, which selectedPageCount takes to mean the
    // whole document.
    if (range.empty()) {
        return spans;
    }
    std::size_t start = 0;
    // The bound includes the size itself so that a trailing comma is seen: for "1," the second
    // part is empty and parsePage refuses it. With a plain less-than it would pass.
    while (start <= range.size()) {
        const std::size_t comma = range.find(',', start);
        const std::string_view part = range.substr(start, comma == std::string_view::npos ? range.npos : comma - start);
        const std::size_t dash = part.find('-');
        PageSpan span;
        if (dash == std::string_view::npos) {
            const auto page = parsePage(part);
            if (!page) {
                return std::nullopt;
            }
            span = {*page, *page};
        } else {
            // Only the first dash splits the part. "4-7" gives 4 and 7, "3-" leaves last absent,
            // "-5" fails on the empty first page, and "1-2-3" fails because "2-3" is not a page
            // number.
            const auto first = parsePage(part.substr(0, dash));
            const std::string_view rest = part.substr(dash + 1);
            if (!first) {
                return std::nullopt;
            }
            span.first = *first;
            if (!rest.empty()) {
                const auto last = parsePage(rest);
                if (!last) {
                    return std::nullopt;
                }
                span.last = *last;
            }
        }
        spans.push_back(span);
        if (comma == std::string_view::npos) {
            break;
        }
        start = comma + 1;
    }
    return spans;
}

std::optional<std::int64_t> selectedPageCount(std::string_view range, std::int64_t pageCount) {
    const auto spans = parsePageRange(range);
    if (!spans) {
        return std::nullopt;
    }
    if (spans->empty()) {
        return pageCount;
    }
    std::int64_t count = 0;
    for (const auto& span : *spans) {
        const std::int64_t last = span.last.value_or(pageCount);
        // An open span takes the last page as its end, so "3-" in 10 pages gives 8, while "12-"
        // fails on its first page. Backwards spans such as "7-4" are caught here, not in the
        // parser.
        if (span.first > pageCount || last > pageCount || last < span.first) {
            return std::nullopt;
        }
        // Spans are added up without merging, so a page named twice counts twice: "1-3,2" gives 4.
        count += last - span.first + 1;
    }
    return count;
}

} // namespace quirevo::backend
