#pragma once

#include "foundation/zorutils/vocabulary.h"

#include <gtest/gtest.h>

#include <ostream>
#include <span>
#include <sstream>

namespace RuxUtils {

inline std::ostream& operator<<(std::ostream& out, const Vector& v) {
    return out << '(' << v.x << ", " << v.y << ", " << v.z << ')';
}

inline std::ostream& operator<<(std::ostream& out, const Color& c) {
    return out << Vector(c.r, c.g, c.b);
}

} // namespace RuxUtils

namespace test {

/// The values in a line, such as "0.5 nan -2", for comparing lists that may hold NaN.
inline std::string listed(std::span<const float> values) {
    std::ostringstream line;
    for (const float value : values) line << value << ' ';
    return line.str();
}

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
