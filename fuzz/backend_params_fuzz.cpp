// The stand-in service's path and query parameters: ids, page numbers, flags, page ranges, and the
// price of a range on documents of any page count.
#include <string>

#include <fuzzer/FuzzedDataProvider.h>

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
    FuzzedDataProvider in(data, size);
    // The upper bound is 2^31, one more than a 32-bit int can hold. The second draw is capped by
    // the first, so there are never more coloured pages than pages.
    const std::int64_t pageCount = in.ConsumeIntegralInRange<std::int64_t>(0, std::int64_t{1} << 31);
    const std::int64_t colored = in.ConsumeIntegralInRange<std::int64_t>(0, pageCount);
    const std::string text = in.ConsumeRemainingBytesAsString();

    if (const auto id = parseId(text); id && *id < 0) {
        quirevo::fuzz::fail("an id came out negative");
    }
    (void)parseBool(text);
    (void)htmlEscape(text);
    const auto spans = parsePageRange(text);
    const auto count = selectedPageCount(text, pageCount);
    // Checks one direction only: a count requires a range that parses, but a range that parses may
    // still yield no count.
    if (count && (*count < 0 || !spans)) {
        quirevo::fuzz::fail("a range selected a negative count or did not parse");
    }
    // Colour and layout are derived from the numbers already drawn. A page count of 7 gives nup 1
    // + 3 = 4, and the result stays within 1 to 4.
    JobOptions options;
    options.range = text;
    options.color = colored % 2 == 0;
    options.nup = 1 + static_cast<std::int64_t>(pageCount % 4);
    options.copies = 999;
    if (printPrice(pageCount, colored, options, 1700000000) < 0) {
        quirevo::fuzz::fail("a price came out negative");
    }
    return 0;
}
