#pragma once

#include "tests/support/volumes.h"

namespace test {

/// Falls from 1 at `center` to 0 at `radius` from it.
inline ScalarField blob(const Vector& center, float radius) {
    return [=](const Vector& p) { return std::max(0.0f, 1.0f - length(p - center) / radius); };
}

/// Fills `volume` with a ball of smoke that has a glowing fire off its middle, and a surface at half its
/// radius.
inline void lightBonfire(Volume& volume) {
    const Vector size = volume.resolution.toVector();
    const ScalarField smoke = blob(size * 0.5f, minComponent(size) * 0.5f);
    volume.bind(ChannelSlot::opacity, smoke);
    volume.bind(ChannelSlot::surface, smoke);
    volume.params.surfLevel = 0.5f;
    volume.setFire(FireOpacityMode::additive, blob(size * 0.45f, minComponent(size) * 0.2f), {8, 4, 1});
}

} // namespace test
