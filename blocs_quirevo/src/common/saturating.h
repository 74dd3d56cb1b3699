#pragma once

#include <QtGlobal>
#include <limits>

namespace quirevo::saturating {

// Counts, prices and sums of prices stop at the ends of qint64 instead of wrapping round (which
// is undefined for signed numbers): a sum of prices at the limit stays the largest price.
constexpr qint64 kMost = std::numeric_limits<qint64>::max();
constexpr qint64 kLeast = std::numeric_limits<qint64>::min();

inline qint64 plus(qint64 a, qint64 b) {
    qint64 sum = 0;
    return __builtin_add_overflow(a, b, &sum) ? (b > 0 ? kMost : kLeast) : sum;
}

inline qint64 minus(qint64 a, qint64 b) {
    qint64 difference = 0;
    return __builtin_sub_overflow(a, b, &difference) ? (b < 0 ? kMost : kLeast) : difference;
}

inline qint64 times(qint64 a, qint64 b) {
    qint64 product = 0;
    return __builtin_mul_overflow(a, b, &product) ? ((a < 0) != (b < 0) ? kLeast : kMost) : product;
}

} // namespace quirevo::saturating
