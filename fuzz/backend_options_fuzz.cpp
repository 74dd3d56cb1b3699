// JSON bodies that change a job's or the account's options, and the options stored in the database.
#include "fuzz_input.h"
#include "http_util.h"
#include "job_options.h"
#include "pricing.h"

using namespace quirevo::backend;

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    quirevo::fuzz::silenceStandardOutput();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view body(reinterpret_cast<const char*>(data), size);
    (void)JobOptions::fromStored(body);
    const auto patch = parseJson(body);
    if (!patch) {
        return 0;
    }
    std::string reason;
    const auto options = JobOptions::merged(JobOptions{}, *patch, &reason);
    if (!options) {
        if (reason.empty()) {
            quirevo::fuzz::fail("options refused without a reason");
        }
        return 0;
    }
    // Accepted options survive storing and are priced on documents of any size.
    const std::string stored = options->toJson().dump();
    if (JobOptions::fromStored(stored).toJson() != options->toJson()) {
        quirevo::fuzz::fail("accepted options change when stored");
    }
    for (const std::int64_t pages : {std::int64_t{1}, std::int64_t{10}, std::int64_t{1} << 31}) {
        if (printPrice(pages, pages / 2, *options, 1700000000) < 0) {
            quirevo::fuzz::fail("a price came out negative");
        }
    }
    return 0;
}
