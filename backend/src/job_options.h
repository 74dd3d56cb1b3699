#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

namespace quirevo::backend {

// Print settings of a job; the same record holds an account's default options.
struct JobOptions {
    bool color = false;
    std::int64_t duplex = 0;
    std::int64_t copies = 1;
    bool collate = false;
    bool a3 = false;
    std::string range;
    std::int64_t nup = 1;
    std::int64_t nuppageorder = 0;
    bool keep = false;
    bool bypass = false;
    std::string displayname;

    nlohmann::ordered_json toJson() const;
    // Applies the keys present in `patch` on top of `base`; nullopt (with a reason) when a key has the
    // wrong JSON type or a value out of range. The range is checked for syntax only.
    static std::optional<JobOptions> merged(const JobOptions& base, const nlohmann::ordered_json& patch,
                                            std::string* reason = nullptr);
    // Reads stored options; anything unreadable falls back to the fresh values.
    static JobOptions fromStored(std::string_view text);
};

struct PageSpan {
    std::int64_t first = 0;
    std::optional<std::int64_t> last; // absent: to the end of the document
};

// "1,4-7,10" or "3-": comma-separated pages or spans, counted from 1. nullopt when it does not parse.
std::optional<std::vector<PageSpan>> parsePageRange(std::string_view range);
// Number of pages the range selects in a document of `pageCount` pages, nullopt when it leaves the
// document or runs backwards. The empty range selects every page.
std::optional<std::int64_t> selectedPageCount(std::string_view range, std::int64_t pageCount);

} // namespace quirevo::backend
