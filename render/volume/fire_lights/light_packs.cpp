/*
 * Sorts the fire's lights into spatial groups and stores bounds for each group. The recursive
 * split reorders lights in place, and each pack refers to its group by index range, so reordering
 * the lights later invalidates the packs.
 */
#include "render/volume/fire_lights/fire_lights.h"

namespace {

/// Halves the lights along x, y and z in turn, until a half would be too small to be worth a pack.
struct BuildLightPacks {
    static constexpr int leafSize = 50;

    bool split(int first, int count, int depth) {
        const int axis = depth % 3;
        lights.sortBy([axis](const FireLightProps& a,
                             const FireLightProps& b) { return a.position[axis] < b.position[axis]; },
                      first, count);
        const int half = count / 2;
        // With 101 lights half is 50 and they form one pack; 102 are split into two packs of 51.
        if (half <= leafSize) return packs.append(makePack(first, first + count - 1));
        // Each call sorts only its own range, so finished packs keep their lights. A failed append
        // stops the rest.
        return split(first, half, depth + 1) && split(first + half, count - half, depth + 1);
    }

    FireLightPack makePack(int first, int last) const {
        FireLightPack pack{0.0f, {}, 0.0f, first, last};
        Box box = Box::empty();
        for (int i = first; i <= last; ++i) {
            pack.maxMeanColour = std::max(pack.maxMeanColour, lights[i].color.mean());
            pack.maxSize = std::max(pack.maxSize, lights[i].size);
            box.grow(lights[i].position);
        }
        for (int corner = 0; corner < 8; ++corner)
            pack.corners[static_cast<size_t>(corner)] = box.corner(corner);
        return pack;
    }

    ZorArray<FireLightProps>& lights;
    ZorArray<FireLightPack>& packs;
};

} // namespace

bool FireLightsRuxo::buildLightPacks() {
    packs.truncate(0);
    // Without this test, no lights would yield a pack whose last index is -1.
    return lights.empty() || BuildLightPacks{lights, packs}.split(0, lights.count(), 0);
}
