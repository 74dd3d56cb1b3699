#pragma once

#include "qt_printers.h"

#include <gtest/gtest.h>

#include <string>

namespace quirevo::test {

// Names each row of a TEST_P table after its `name` field.
struct CaseName {
    template <typename T>
    std::string operator()(const ::testing::TestParamInfo<T>& row) const {
        return std::string(row.param.name);
    }
};

} // namespace quirevo::test
