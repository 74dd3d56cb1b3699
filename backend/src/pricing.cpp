/*
 * Prices a print job in cents by splitting its pages into colour and plain, folding both into
 * sheets when two or four pages share one, and multiplying by unit prices. The page range narrows
 * the counts first, then the colour switch applies, then the folding, which relies on the final
 * counts. The time passed in selects the base price.
 */
#include "pricing.h"

namespace quirevo::backend {

namespace {

std::int64_t ceilDiv(std::int64_t x, std::int64_t n) {
    return x <= 0 ? 0 : (x + n - 1) / n;
}

// Several pages on one sheet: a sheet is charged as colour when it carries colour.
void toSheets(std::int64_t perSheet, std::int64_t total, std::int64_t& colored, std::int64_t& plain) {
    if (total <= perSheet) {
        if (colored > 0) {
            colored = 1;
            plain = 0;
        } else {
            colored = 0;
            plain = 1;
        }
        return;
    }
    if (colored > 0) {
        // With 10 pages at 4 per sheet, 3 coloured pages could touch all 3 sheets, so all count as
        // colour; 2 coloured pages give 1 colour and 2 plain sheets.
        const std::int64_t sheets = ceilDiv(total, perSheet);
        if (sheets <= colored) {
            colored = sheets;
            plain = 0;
        } else {
            colored = ceilDiv(colored, perSheet);
            plain = ceilDiv(plain, perSheet);
        }
    } else {
        plain = ceilDiv(plain, perSheet);
    }
}

} // namespace

std::int64_t blackAndWhiteBasePrice(std::time_t now) {
    std::tm change{};
    change.tm_year = 2022 - 1900;
    change.tm_mon = 3;
    change.tm_mday = 1;
    change.tm_isdst = -1;
    return now > std::mktime(&change) ? 10 : 5;
}

std::int64_t printPrice(std::int64_t pageCount, std::int64_t coloredPages, const JobOptions& options, std::time_t now) {
    const std::int64_t base = blackAndWhiteBasePrice(now);
    std::int64_t total = pageCount;
    std::int64_t colored = coloredPages;
    std::int64_t plain = total - colored;
    if (!options.range.empty()) {
        total = selectedPageCount(options.range, pageCount).value_or(pageCount);
        // Which selected pages are coloured is not known here, so as many as fit are counted as
        // colour.
        if (colored > total) {
            colored = total;
            plain = 0;
        } else {
            plain = total - colored;
        }
    }
    const std::int64_t plainUnit = options.a3 ? 2 * base : base;
    const std::int64_t colorUnit = options.a3 ? 40 : 20;
    if (!options.color) {
        plain = total;
        colored = 0;
    }
    if (options.nup == 4 || options.nup == 2) {
        toSheets(options.nup, total, colored, plain);
    }
    return plain * plainUnit * options.copies + colored * options.copies * colorUnit;
}

} // namespace quirevo::backend
