#pragma once

#include <string>

#include <gtest/gtest.h>

#include "qt_printers.h"

namespace quirevo::test {

// Names each row of a TEST_P table after its `name` field.
struct CaseName {
    template <typename T>
    std::string operator()(const ::testing::TestParamInfo<T>& row) const {
        return std::string(row.param.name);
    }
};

// Prints a row of such a table by its name instead of dumping its bytes (which reads padding and
// fills test listings with hex). A table's namespace takes it in with `using test::PrintTo;`.
template <typename T>
requires requires(const T& row) {
    std::string(row.name);
}
void PrintTo(const T& row, std::ostream* os) {
    *os << std::string(row.name);
}

} // namespace quirevo::test
