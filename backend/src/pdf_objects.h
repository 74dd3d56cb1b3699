#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace quirevo::backend {

// The frame of a small PDF written by hand: numbered objects, then the cross-reference table and
// the trailer. Object 1 must be the catalog and object 3 the document information.
class PdfObjects final {
public:
    PdfObjects();

    // Appends the next object ("n 0 obj … endobj") and returns its number.
    std::size_t add(const std::string& body);
    std::string finish();

    static std::string number(double value); // two decimals, as PDF coordinates

private:
    std::string m_out;
    std::vector<std::size_t> m_offsets;
};

} // namespace quirevo::backend
