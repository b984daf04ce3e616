#include "foundation/ruxutils/lookup3.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>

namespace RuxUtils {
namespace {

using State = std::array<uint32_t, 3>;

/// Adds up to twelve bytes to the three words of the state.
void absorb(State& state, std::string_view bytes) {
    State words{};
    std::memcpy(words.data(), bytes.data(), std::min(bytes.size(), sizeof words));
    for (size_t i = 0; i < state.size(); ++i) state[i] += words[i];
}

void mix(State& state) {
    auto& [a, b, c] = state;
    for (const int rotation : {4, 6, 8, 16, 19, 4}) {
        a -= c;
        a ^= std::rotl(c, rotation);
        c += b;
        state = State{b, c, a};
    }
}

uint32_t finish(State state) {
    auto& [a, b, c] = state;
    for (const int rotation : {14, 11, 25, 16, 4, 14, 24}) {
        c ^= b;
        c -= std::rotl(b, rotation);
        state = State{b, c, a};
    }
    return b;
}

} // namespace

uint32_t hashlittle(std::string_view bytes) {
    const uint32_t seed = 0xDEADBEEF + static_cast<uint32_t>(bytes.size());
    if (bytes.empty()) return seed;

    State state{seed, seed, seed};
    for (; bytes.size() > sizeof state; bytes.remove_prefix(sizeof state)) {
        absorb(state, bytes);
        mix(state);
    }
    absorb(state, bytes);
    return finish(state);
}

} // namespace RuxUtils
