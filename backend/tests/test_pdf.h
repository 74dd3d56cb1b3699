#pragma once

#include <string>
#include <vector>

namespace quirevo::backend::test {

struct TestPage {
    double width = 595;
    double height = 842;
    bool color = false;
    int rotate = 0;
};

// A small valid PDF with one grey (or red and grey) shape per page and an optional title.
std::string makePdf(const std::vector<TestPage>& pages, const std::string& title = "");
std::string makePdf(int pageCount);

// Width and height of a baseline or progressive JPEG, {0, 0} when there is no frame header.
std::pair<int, int> jpegSize(const std::string& jpeg);

} // namespace quirevo::backend::test
