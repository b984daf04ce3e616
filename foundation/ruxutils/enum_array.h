#pragma once

#include <array>
#include <cstddef>

namespace RuxUtils {

/// An array with one element for each value of `Enum`, whose enumerators run from 0 up to `count`.
template <typename Enum, typename T, size_t count = static_cast<size_t>(Enum::count)>
struct EnumArray : std::array<T, count> {
    using std::array<T, count>::operator[];

    constexpr T& operator[](Enum which) { return (*this)[static_cast<size_t>(which)]; }
    constexpr const T& operator[](Enum which) const { return (*this)[static_cast<size_t>(which)]; }
};

} // namespace RuxUtils
