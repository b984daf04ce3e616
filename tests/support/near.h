#pragma once

#include "foundation/zorutils/vocabulary.h"

#include <gtest/gtest.h>

#include <ostream>

namespace RuxUtils {

inline std::ostream& operator<<(std::ostream& out, const Vector& v) {
    return out << '(' << v.x << ", " << v.y << ", " << v.z << ')';
}

inline std::ostream& operator<<(std::ostream& out, const Color& c) {
    return out << Vector(c.r, c.g, c.b);
}

} // namespace RuxUtils

namespace test {

/// For EXPECT_TRUE: whether two vectors or colours agree in every component. NaN agrees with nothing.
template <typename Triple>
testing::AssertionResult isNear(const Triple& actual, const Triple& expected, float tolerance) {
    for (int i = 0; i < 3; ++i) {
        if (std::abs(actual[i] - expected[i]) <= tolerance) continue;
        return testing::AssertionFailure() << actual << " is not within " << tolerance << " of " << expected;
    }
    return testing::AssertionSuccess();
}

} // namespace test
