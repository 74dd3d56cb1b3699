#pragma once

#include <string>

namespace quirevo::backend {

// A plain PDF for the demo account: `pages` pages of text-like bars, optionally with a coloured
// picture on each page.
struct DemoDocument {
    std::string title;
    int pages = 1;
    double widthPt = 595;
    double heightPt = 842;
    bool colour = false;
};

std::string demoPdf(const DemoDocument& document);

} // namespace quirevo::backend
