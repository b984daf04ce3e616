#pragma once

#include <array>
#include <span>

/// The entries at one position of several complex sequences, which are transformed side by side.
struct ComplexLanes {
    static constexpr int width = 8;
    using Lanes = std::array<float, width>;

    Lanes re, im;
};

/// The values are the signs of the exponent.
enum class FftDirection { forward = 1, inverse = -1 };

/// Transforms each lane in place. The length is a power of two, by which the forward transform also divides.
void fft(std::span<ComplexLanes> data, FftDirection direction);
