/*
 * Makes a cache frame of smoke and temperature for a fire without simulating one. Each cell is
 * worked out on its own: its air is followed backwards through a draught stirred by tabulated
 * noise, until it reaches the floor, leaves the plume or grows too old. Where it lands and how
 * long that took decide how much fuel is left, and from that come flame and smoke. The noise table
 * has to be filled first, as every step of a trace reads it.
 */
#include "grid/grid_channels.h"
#include "standin/preview/gallery/noise.h"
#include "standin/preview/gallery/procedural_caches.h"

namespace standin {
namespace {

constexpr Box bounds{{-0.45f, -0.4f, 0.0f}, {0.55f, 0.4f, 1.45f}};

/// Curl noise, tabulated over a box.
class Swirls {
public:
    Swirls(const Box& box, float size) : frame(frameAround(box, 10.0f / size)) {
        fillChannels(frame, {0, 1, 2}, [size](const Vector& p) {
            const Vector swirl = curlNoise(p / size, 2);
            return std::array{swirl.x, swirl.y, swirl.z};
        });
        for (size_t cell = 0; cell < frame.grids[0].cells.size(); ++cell)
            cells.emplace_back(frame.grids[0].cells[cell], frame.grids[1].cells[cell],
                               frame.grids[2].cells[cell]);
    }

    Vector at(const Vector& p) const {
        const Vec3i size = frame.resolution;
        // Stopping 1.001 short of the size keeps the upper neighbours inside the table: of 64
        // cells, q reaches at most 62.999, so cell 62 blends with 63. Points outside the box get
        // the values at its edge.
        const Vector q =
            minEach(maxEach(frame.transform.transformPoint(p), Vector{}), size.toVector() - Vector(1.001f));
        const Vec3i cell(static_cast<int32_t>(q.x), static_cast<int32_t>(q.y), static_cast<int32_t>(q.z));
        const Vector t = q - cell.toVector();
        const auto row = [&](int y, int z) {
            const Vector* first = &cells[static_cast<size_t>(size.indexOf(cell + Vec3i(0, y, z)))];
            return mix(first[0], first[1], t.x);
        };
        return mix(mix(row(0, 0), row(1, 0), t.y), mix(row(0, 1), row(1, 1), t.y), t.z);
    }

private:
    TuvoFrame frame;
    std::vector<Vector> cells;
};

/// Follows the air at `p` back to the burning patch of floor, and gives its smoke and its temperature.
std::array<float, 2> traceBack(Vector p, const Swirls& swirls) {
    constexpr float ambient = 300.0f, hottest = 2000.0f;
    constexpr float step = 0.035f, oldest = 1.9f, patchRadius = 0.25f;
    const Vector start = p;
    float age = 0.0f;
    for (;; age += step) {
        if (age > oldest || sqr(p.x) + sqr(p.y) > sqr(0.32f + 0.25f * p.z)) return {0.0f, ambient};
        // The eddies rise with the air, only more slowly, and grow stronger with height.
        const float height = smoothStep(-0.1f, 0.5f, p.z);
        const Vector draught = Vector(-p.x, -p.y, 0.0f) * (1.3f * (1.0f - height)) +
                               Vector(0.1f * p.z, 0.0f, 0.6f + 0.5f * height);
        Vector velocity = draught + swirls.at(p + Vector(0.0f, 0.0f, 0.5f * age)) * (0.15f + 0.35f * height);
        // The last step is cut short to land on the floor: from a height of 0.01 at speed 0.6 it
        // adds 0.0167 to the age, not 0.035.
        if (p.z < velocity.z * step) {
            age += p.z / velocity.z;
            p -= velocity * (p.z / velocity.z);
            break;
        }
        p -= velocity * step;
    }
    const float flicker = fractalNoise({p.x * 11.0f, p.y * 11.0f, age * 4.0f}, 2);
    const float fuel = smoothStep(patchRadius, 0.4f * patchRadius, length(p)) * (0.65f + 0.9f * flicker);
    // Fuel burns in a sheet where it meets the air, and is used up with time.
    const float left = fuel - 0.85f * age;
    // Hottest where the fuel is nearly spent: young air with 0.06 left gets the full factor, with
    // 0.3 or more only 0.55.
    const float flame = smoothStep(0.0f, 0.06f, left) * (0.55f + 0.45f * smoothStep(0.3f, 0.06f, left)) *
                        smoothStep(1.3f, 0.0f, age);
    // Smoke needs spent fuel and some age. It fades towards the top of the box by the cell's own
    // height, since `p` is on the floor by now.
    const float smoke = std::max(fuel, 0.0f) * smoothStep(-0.02f, -0.3f, left) * smoothStep(0.3f, 0.8f, age) *
                        smoothStep(bounds.pmax.z, 1.0f, start.z);
    return {smoke, mix(ambient, hottest, flame)};
}

} // namespace

TuvoFrame makeFlames() {
    const Swirls swirls({bounds.pmin, bounds.pmax + Vector(0.0f, 0.0f, 0.3f)}, 0.22f);
    TuvoFrame frame = frameAround(bounds, 150.0f);
    fillChannels(frame, {GridChannels::ChSmoke, GridChannels::ChT},
                 [&](const Vector& p) { return traceBack(p, swirls); });
    return frame;
}

} // namespace standin
