/*
 * Checks how light spreads from single cells through an absorbing medium. A source lights one
 * pyramid per axis direction, plane by plane: a cell takes its value from the four cells behind
 * it, and only absorbing cells receive light. The results are held against numbers worked out by
 * hand, a recursive oracle without threshold or skipping, and a plain second walk that must agree
 * exactly. Two variants go through these checks: one carries transmittance and multiplies it, the
 * other carries opacity, adds it up and looks up the scattered light.
 */
#include "grid/cell_range.h"
#include "tests/support/near.h"
#include "tests/support/random.h"
#include "tests/support/thread_pool.h"
#include "volume/lighting/light_propagator.h"

#include <map>

namespace {

using Map = std::vector<Color>;

// The order matters: the box and the runs are derived from the extinction, so all of it must be
// filled in before the two searches. Extinction is a logarithm, 0 for an empty cell and below 0
// for one that absorbs.
template <typename Extinction>
LightMedium makeMedium(const Vec3i& res, Extinction extinctionAt) {
    LightMedium medium{.res = res, .extinction = {}, .box = {}, .runs = {}};
    EXPECT_TRUE(medium.extinction.setExactSize(res.cellCount()));
    forEachCell(res, 0, res.cellCount(),
                [&](int64_t index, const Vec3i& cell) { medium.extinction[index] = extinctionAt(cell); });
    medium.findAbsorbers(0.0f, 1.0f);
    EXPECT_TRUE(medium.findEmptyRuns(3));
    return medium;
}

// Both bounds are included, hence the added 1. Braces make the three draws happen from left to
// right, which a plain argument list would not promise, so a given random state leads to the same
// cell everywhere.
Vec3i randomCell(test::Random& random, const Vec3i& low, const Vec3i& high) {
    const Vec3i size = high - low + Vec3i(1);
    return low + Vec3i{random.below(size.x), random.below(size.y), random.below(size.z)};
}

/// A few puffs with empty space between and around them.
LightMedium randomPuffs(test::Random& random) {
    const Vec3i res = randomCell(random, Vec3i(10), Vec3i(18));
    std::vector<Vec3i> centres(4);
    // A distance below 1.5 covers a centre and its neighbours across faces and edges, 19 cells.
    // With centres from 3 to res - 4, puffs stay 2 cells away from the grid's border. The test
    // that places sources up to 2 cells outside the box relies on this to stay in the grid.
    for (Vec3i& center : centres) center = randomCell(random, Vec3i(3), res - Vec3i(4));
    return makeMedium(res, [&](const Vec3i& cell) {
        const auto isNear = [&](const Vec3i& center) { return length((cell - center).toVector()) < 1.5f; };
        return std::ranges::any_of(centres, isNear) ? -random.uniform(0.05f, 1.0f) : 0.0f;
    });
}

VolumeShaderParams paramsWith(float stopTransp, LightDecay decay = LightDecay::inverseSquare) {
    VolumeShaderParams params;
    params.stopTransp = stopTransp;
    params.alDecay = decay;
    params.simpleColor = {1.0f, 0.5f, 0.0f};
    return params;
}

// A map that already has the right size keeps its light, so calls can accumulate into it, while an
// empty one starts black. All sources of a call share one propagator, so whatever one of them left
// in its work arrays would reach the next.
template <typename Variant>
void propagate(const LightMedium& medium, const Variant& variant, const VolumeShaderParams& params,
               const std::vector<LightSource>& sources, Map& map) {
    map.resize(static_cast<size_t>(medium.res.cellCount()));
    LightPropagator<Variant> propagator(medium, variant, params);
    ASSERT_TRUE(propagator.allocate());
    for (const LightSource& source : sources) propagator.propagateCellLight(source, map);
}

/// The ray's value at a cell by plain recursion towards the source, with no threshold and no skipping.
template <typename Variant>
class RayOracle {
public:
    RayOracle(const LightMedium& medium, const Vec3i& source, const AxisDirection& direction)
        : medium(medium), source(source), direction(direction) {}

    // The entry is made before its value is known. This works because each level of the recursion
    // goes one plane down and cannot meet an unfinished entry, and because inserting into a
    // std::map leaves existing entries in place.
    double valueAt(int plane, int t1, int t2) {
        const auto [entry, isNew] = known.try_emplace({plane, t1, t2});
        if (isNew) entry->second = compute(plane, t1, t2);
        return entry->second;
    }

private:
    double compute(int plane, int t1, int t2) {
        Vec3i cell = source;
        cell[direction.main] += plane * direction.step;
        cell[direction.t1] += t1;
        cell[direction.t2] += t2;
        const float e = medium.extinction[medium.res.indexOf(cell)];
        if (plane == 0) return Variant::atSource(std::exp(e / 2));

        // (u, v) is the point where the ray crosses the plane behind, and the cells around it are
        // weighted linearly. In plane 4 with t1 = 2, u is 2 * 3 / 4 = 1.5, so cells 1 and 2 count
        // half each.
        const double u = double(t1) * (plane - 1) / plane;
        const double v = double(t2) * (plane - 1) / plane;
        double behind = 0.0;
        for (int a = t1 - 1; a <= t1 + 1; ++a) {
            for (int b = t2 - 1; b <= t2 + 1; ++b) {
                const double weight = std::max(0.0, 1 - std::abs(a - u)) * std::max(0.0, 1 - std::abs(b - v));
                if (weight > 0.0) behind += weight * valueAt(plane - 1, a, b);
            }
        }
        // This is the length of the ray within one plane. For an offset of 4 ahead and 3 aside it
        // is 5 / 4 = 1.25 cells.
        const float path = length((cell - source).toVector()) / static_cast<float>(plane);
        return Variant::attenuate(static_cast<float>(behind), std::exp(e * path));
    }

    const LightMedium& medium;
    const Vec3i source;
    const AxisDirection direction;
    std::map<std::array<int, 3>, double> known;
};

template <typename Variant>
void expectOracleLight(const LightMedium& medium, const Variant& variant, const Vec3i& source) {
    Map map;
    propagate(medium, variant, paramsWith(0.0f, LightDecay::none), {{source, Color(1.0f)}}, map);
    std::vector<RayOracle<Variant>> oracles;
    for (const AxisDirection& direction : axisDirections) oracles.emplace_back(medium, source, direction);

    forEachCell(medium.res, 0, std::ssize(map), [&](int64_t index, const Vec3i& cell) {
        if (medium.extinction[index] == 0.0f || cell == source) return;
        const Vec3i away = cell - source;
        Color sum{};
        float pyramids = 0.0f;
        for (size_t i = 0; i < oracles.size(); ++i) {
            const auto [main, step, t1, t2] = axisDirections[i];
            // A cell belongs to a pyramid if neither sideways offset exceeds the one ahead. An
            // offset of (3, 3, 1) lies in two pyramids and (2, 2, 2) in three. Such cells must
            // receive the mean of the rays, not their sum.
            if (away[main] * step < std::max(std::abs(away[t1]), std::abs(away[t2]))) continue;
            sum += *variant.transmitted(float(oracles[i].valueAt(away[main] * step, away[t1], away[t2])));
            ++pyramids;
        }
        ASSERT_TRUE(test::isNear(map[index], sum / pyramids, 1e-5f)) << cell.toVector();
    });
}

/// The propagation written out plainly, with full-size work, reach and length arrays in absolute coordinates:
/// a line marcher, an edge spreader and a quadrant spreader that call one another and themselves for the next
/// line. Sums of four are added in the order in which the propagator adds them, so that both round alike; the
/// scattering table is the variant's.
template <typename Variant>
class LiteralPropagation {
public:
    LiteralPropagation(const LightMedium& medium, const Variant& variant, const VolumeShaderParams& params,
                       Map& map)
        : medium(medium), variant(variant), stopTransp(params.stopTransp),
          decay(static_cast<int>(params.alDecay)), map(map),
          work(static_cast<size_t>(medium.res.cellCount()), marker) {
        // A line is the set of cells that share t1 and t2. Its reach is the number of steps it
        // must walk even in the dark, because neighbouring lines need its values. Its length is
        // the number of cells that it entered and that have to be cleared.
        for (size_t d = 0; d < axisDirections.size(); ++d) {
            const AxisDirection& direction = axisDirections[d];
            const auto lineCount = static_cast<size_t>(medium.res[direction.t1] * medium.res[direction.t2]);
            reach[d].assign(lineCount, 0);
            lengths[d].assign(lineCount, 0);
        }
    }

    void propagateCellLight(const LightSource& source) {
        for (d = 0; d < axisDirections.size(); ++d) propagateDirection(source.cell, source.color);
        // Every line that was given a reach has been walked and cleared.
        EXPECT_TRUE(std::ranges::all_of(work, [](float value) { return value == marker; }));
        for (size_t i = 0; i < reach.size(); ++i) {
            EXPECT_TRUE(std::ranges::all_of(reach[i], [](int32_t n) { return n == 0; }));
            EXPECT_TRUE(std::ranges::all_of(lengths[i], [](int32_t n) { return n == 0; }));
        }
    }

private:
    static constexpr bool isOpacity = std::is_same_v<Variant, OpacityVariant>;
    // An opacity of 0 is a real value, that of a ray that met nothing, so cells not yet walked
    // need -1. As a transmittance, 0 means darkness, which adds nothing to a sum.
    static constexpr float marker = isOpacity ? -1.0f : 0.0f;
    /// The main offset, then those along t1 and t2.
    using Offset = std::array<int, 3>;

    const AxisDirection& dir() const { return axisDirections[d]; }
    bool inBox(int axis, int coordinate) const {
        return coordinate >= medium.box.min[axis] && coordinate <= medium.box.max[axis];
    }
    static Vec3i moved(Vec3i cell, int axis, int by) {
        cell[axis] += by;
        return cell;
    }
    int64_t lineOf(const Vec3i& cell) const {
        return int64_t{cell[dir().t2]} * medium.res[dir().t1] + cell[dir().t1];
    }
    float& workAt(const Vec3i& cell) {
        return work[static_cast<size_t>(lineOf(cell) * medium.res[dir().main] + cell[dir().main])];
    }
    int32_t& reachOf(const Vec3i& cell) { return reach[d][static_cast<size_t>(lineOf(cell))]; }
    int32_t& lengthOf(const Vec3i& cell) { return lengths[d][static_cast<size_t>(lineOf(cell))]; }
    // A reach is raised and never lowered here, because several lines may ask for the same one and
    // the largest demand must win.
    void raiseWithinBox(const Vec3i& line, int r) {
        if (inBox(dir().t1, line[dir().t1]) && inBox(dir().t2, line[dir().t2]))
            reachOf(line) = std::max(reachOf(line), r);
    }
    /// Sets the cells walked on the line that starts at `first` back to the marker, and forgets the line.
    void clearLine(const Vec3i& first) {
        for (int i = 0; i < lengthOf(first); ++i) workAt(moved(first, dir().main, i * dir().step)) = marker;
        lengthOf(first) = reachOf(first) = 0;
    }

    void propagateDirection(const Vec3i& c, const Color& color) {
        const auto [m, s, t1, t2] = dir();
        const float colourSum = color.sum();
        const float sourceTransmittance = std::exp(0.5f * medium.extinction[medium.res.indexOf(c)]);
        workAt(c) = isOpacity ? 1.0f - sourceTransmittance : sourceTransmittance;

        const Vec3i p = moved(c, m, s);
        const bool entersBox = inBox(m, p[m]);
        const int r = entersBox ? marchLine(color, colourSum, 0, p, {s, 0, 0}, lengthOf(c)) : 0;
        // The march starts one cell ahead, so the source's own cell is counted afterwards.
        // Otherwise it would keep its value when the line is cleared.
        ++lengthOf(c);
        for (int b = -1; b <= 1; ++b) {
            for (int a = -1; a <= 1; ++a) {
                const Vec3i line = moved(moved(c, t1, a), t2, b);
                if (inBox(t1, line[t1]) && inBox(t2, line[t2])) reachOf(line) = r;
            }
        }
        // Edges come after the centre line and quadrants after the edges, because each reads
        // values that the earlier ones wrote. In plane 2 the diagonal line at (1, 1) interpolates
        // between plane 1 of the centre, of both edges and of itself.
        if (entersBox) {
            if (c[t1] < medium.box.max[t1])
                spreadEdge(color, colourSum, t1, +1, moved(p, t1, +1), {s, +1, 0});
            if (c[t1] > medium.box.min[t1])
                spreadEdge(color, colourSum, t1, -1, moved(p, t1, -1), {s, -1, 0});
            if (c[t2] < medium.box.max[t2])
                spreadEdge(color, colourSum, t2, +1, moved(p, t2, +1), {s, 0, +1});
            if (c[t2] > medium.box.min[t2])
                spreadEdge(color, colourSum, t2, -1, moved(p, t2, -1), {s, 0, -1});
            for (const auto& [s1, s2] : {std::pair{+1, +1}, {+1, -1}, {-1, +1}, {-1, -1}}) {
                const auto leads = [&](int axis, int sign) {
                    return sign > 0 ? c[axis] < medium.box.max[axis] : c[axis] > medium.box.min[axis];
                };
                if (leads(t1, s1) && leads(t2, s2))
                    spreadQuadrant(color, colourSum, s1, s2, moved(moved(p, t1, s1), t2, s2), {s, s1, s2});
            }
        }
        // These lines are cleared last, since the quadrants still read them. The edge line k cells
        // from the centre starts in plane k, so its first cell also lies k ahead. Lines that were
        // not walked have length 0, and clearing them touches no work cell.
        for (const int axis : {t1, t2}) {
            for (int at = 0; at < medium.res[axis]; ++at)
                clearLine(moved(moved(c, axis, at - c[axis]), m, s * std::abs(at - c[axis])));
        }
    }

    /// The ray's value at `cell`, from the four cells behind it, the one on its own line carrying `straight`.
    float valueFromBehind(const Vec3i& cell, int j, int h, int f, float straight) {
        const auto [m, s, t1, t2] = dir();
        const Vec3i behind = moved(cell, m, -s);
        const int sh = (h > 0) - (h < 0), sf = (f > 0) - (f < 0);
        const std::array values = {workAt(moved(moved(behind, t1, -sh), t2, -sf)),
                                   workAt(moved(behind, t1, -sh)), workAt(moved(behind, t2, -sf)), straight};
        const auto ah = static_cast<float>(std::abs(h)), af = static_cast<float>(std::abs(f));
        const auto fj = static_cast<float>(j);
        // The weights add up to j squared. For j = 4, h = 1 and f = 2 they are 2, 2, 6 and 6,
        // together 16, so a single division at the end normalises them.
        const std::array weights = {ah * af, (fj - af) * ah, (fj - ah) * af, (fj - af) * (fj - ah)};
        float sum = 0.0f, used = 0.0f;
        for (size_t i = 0; i < values.size(); ++i) {
            // An opacity that was not computed is left out of both the sum and the divisor. A
            // missing transmittance counts as darkness and keeps the full divisor.
            if (isOpacity && values[i] == marker) continue;
            sum += values[i] * weights[i];
            used += weights[i];
        }
        return sum / (isOpacity ? used : fj * fj);
    }

    // Walks one line away from the source until it leaves the box or is dark beyond step n, the
    // reach that its neighbours need. It returns the last step that was lit and stores in outSteps
    // how many cells it entered, which clearLine relies on. In a long box, a line lit up to step 4
    // with n = 6 walks on to step 7, stores 7 and returns 4.
    int marchLine(const Color& color, float colourSum, int n, Vec3i p, const Offset& offset,
                  int32_t& outSteps) {
        const auto [m, s, t1, t2] = dir();
        int j = std::abs(offset[0]);
        const int h = offset[1], f = offset[2];
        // In a run word, a quadrant's bit says that nothing ahead absorbs for rays heading that
        // way. If h or f is 0 the mask is 0, so centre lines and lines straight along one axis do
        // not end this way.
        const uint16_t mask = h < 0 && f < 0   ? 0x8000
                              : h > 0 && f < 0 ? 0x4000
                              : h < 0 && f > 0 ? 0x2000
                              : h > 0 && f > 0 ? 0x1000
                                               : 0;
        const float thr = stopTransp / colourSum;
        const int q = h * h + f * f;
        // On the first cell of an edge or diagonal line, the cell behind on the same line lies
        // outside the pyramid. Its weight there is 0, because h or f equals j.
        float vb = workAt(moved(p, m, -s));
        int steps = 0, lineReach = 0;
        const auto stop = [&] {
            outSteps = steps;
            return lineReach;
        };
        const auto runWordAt = [&](const Vec3i& cell) {
            return medium.runs[d][medium.res.indexOf(cell)].bits;
        };

        while (inBox(m, p[m])) {
            // The low twelve bits hold the run of empty cells that can be walked together. A run
            // of 0 does not prove that the cell absorbs, so the extinction is still tested below.
            const int k = runWordAt(p) & 0x0fff;
            if (k == 0) {
                ++steps;
                float v = valueFromBehind(p, j, h, f, vb);
                const auto distanceSqr = static_cast<float>(j * j + q);
                if (const float e = medium.extinction[medium.res.indexOf(p)]; e != 0.0f) {
                    const float transmittance = std::exp(std::sqrt(distanceSqr) * e / static_cast<float>(j));
                    v = isOpacity ? v + (1.0f - transmittance) : v * transmittance;
                }
                workAt(p) = v;
                Color t(v);
                if constexpr (isOpacity) {
                    if (!variant.transmitted(v)) return stop();
                    t = *variant.transmitted(v);
                }
                // The number of pyramids that share this cell: 1 inside, 2 on an edge and 3 on a
                // diagonal. Each pyramid gives the cell that fraction of the light.
                const auto z = static_cast<float>(1 + (std::abs(h) == j) + (std::abs(f) == j));
                const float w = decay == 1   ? 1.0f / (z * std::sqrt(distanceSqr))
                                : decay == 2 ? 1.0f / (z * distanceSqr)
                                             : 1.0f / z;
                const Color light = t * w * color;
                const bool alight = isOpacity ? light.r + light.g + light.b > stopTransp : v * w > thr;
                if (alight) {
                    lineReach = steps;
                    map[medium.res.indexOf(p)] += light;
                } else if (steps > n) {
                    return stop();
                }
                ++j;
                p[m] += s;
                vb = v;
            } else {
                // Empty cells neither dim the light nor receive any, but their values are still
                // computed, since absorbers further on interpolate from them.
                Vec3i cell = p;
                for (int i = 0; i < k; ++i) {
                    ++steps;
                    const float v = valueFromBehind(cell, j, h, f, vb);
                    float a = v;
                    if constexpr (isOpacity) {
                        workAt(cell) = v;
                        if (!variant.transmitted(v)) return stop();
                        a = variant.transmitted(v)->sum();
                    }
                    const auto distanceSqr = static_cast<float>(j * j + q);
                    // The decay moves to the other side to avoid a division: a / distanceSqr > thr
                    // becomes a > thr * distanceSqr. The share 1 / z of absorbing cells is not
                    // applied, so on a diagonal an empty cell still counts as alive at a third of
                    // the value that an absorbing one needs in the transmittance variant.
                    const bool alive = decay == 1   ? a > thr * std::sqrt(distanceSqr)
                                       : decay == 2 ? a > thr * distanceSqr
                                                    : a > thr;
                    if (alive)
                        lineReach = steps;
                    else if (steps > n)
                        return stop();
                    if ((runWordAt(cell) & mask) != 0) return stop();
                    if (!isOpacity) workAt(cell) = v;
                    ++j;
                    cell[m] += s;
                    vb = v;
                }
                p[m] += k * s;
            }
        }
        return stop();
    }

    // Walks a row of lines, each starting one plane further ahead and one cell further along u
    // than the one before. It returns the number of lines it started, from which spreadQuadrant
    // knows how many to clear.
    int spreadEdge(const Color& color, float colourSum, int u, int su, const Vec3i& p, const Offset& offset) {
        const auto [m, s, t1, t2] = dir();
        const int u2 = u == t1 ? t2 : t1;
        const size_t onU = u == t1 ? 1 : 2, onU2 = 3 - onU;
        const int r = marchLine(color, colourSum, reachOf(p), p, offset, lengthOf(p));
        if (r == 0) {
            // A row that starts outside the box owes nothing.
            bool owed = false;
            // A dark line does not end the row by itself. A line further out may still have a
            // reach to fulfil, and its values pass through this one.
            for (Vec3i line = p; inBox(u, line[u]); line[u] += su) owed = owed || reachOf(line) > 0;
            if (!owed) return 1;
        }
        const Vec3i next = moved(moved(p, m, s), u, su);
        Offset nextOffset = offset;
        nextOffset[0] += s;
        nextOffset[onU] += su;
        if (!inBox(m, next[m]) || !inBox(u, next[u])) return 1;
        // The lines further out on the other axis interpolate from this one, so they take over its
        // reach before they are walked. At offset 0 that holds for both sides.
        if (offset[onU2] >= 0) raiseWithinBox(moved(next, u2, +1), r);
        if (offset[onU2] <= 0) raiseWithinBox(moved(next, u2, -1), r);
        raiseWithinBox(next, r);
        return 1 + spreadEdge(color, colourSum, u, su, next, nextOffset);
    }

    /// Whether a line from `p`'s on, outwards along `axis` up to the box's bound, has a reach above 0. From
    /// beside the box, the lines in the box count.
    bool owesReach(const Vec3i& p, int axis, int sign) {
        const int bound = sign > 0 ? medium.box.max[axis] : medium.box.min[axis];
        for (Vec3i line = p; sign > 0 ? line[axis] <= bound : line[axis] >= bound; line[axis] += sign) {
            if (reachOf(line) > 0) return true;
        }
        return false;
    }

    // Walks the diagonal line at p, then the two rows that branch off it, then the next diagonal.
    // That one reads values from this diagonal and from both rows, so the recursion has to finish
    // before the clearing at the end.
    void spreadQuadrant(const Color& color, float colourSum, int s1, int s2, const Vec3i& p,
                        const Offset& offset) {
        const auto [m, s, t1, t2] = dir();
        const int r = marchLine(color, colourSum, reachOf(p), p, offset, lengthOf(p));
        const bool a1 = owesReach(p, t1, s1), a2 = owesReach(p, t2, s2);
        int len1 = 0, len2 = 0;
        if (inBox(m, p[m] + s)) {
            const Vec3i ahead = moved(p, m, s);
            if (a1 && inBox(t1, p[t1] + s1)) {
                reachOf(moved(p, t1, s1)) = std::max(reachOf(moved(p, t1, s1)), r);
                len1 = spreadEdge(color, colourSum, t1, s1, moved(ahead, t1, s1),
                                  {offset[0] + s, offset[1] + s1, offset[2]});
            }
            if (a2 && inBox(t2, p[t2] + s2)) {
                reachOf(moved(p, t2, s2)) = std::max(reachOf(moved(p, t2, s2)), r);
                len2 = spreadEdge(color, colourSum, t2, s2, moved(ahead, t2, s2),
                                  {offset[0] + s, offset[1], offset[2] + s2});
            }
            if ((a1 || a2 || r > 0) && inBox(t1, p[t1] + s1) && inBox(t2, p[t2] + s2)) {
                const Vec3i diagonal = moved(moved(p, t1, s1), t2, s2);
                reachOf(diagonal) = std::max(reachOf(diagonal), r);
                spreadQuadrant(color, colourSum, s1, s2, moved(diagonal, m, s),
                               {offset[0] + s, offset[1] + s1, offset[2] + s2});
            }
        }
        // Index 0 is the diagonal line itself, and 1 to len1 are the lines of its row. The second
        // loop meets the diagonal again, which does nothing because its length is 0 by then.
        for (int i = 0; i <= len1; ++i) clearLine(moved(moved(p, t1, i * s1), m, i * s));
        for (int i = 0; i <= len2; ++i) clearLine(moved(moved(p, t2, i * s2), m, i * s));
    }

    const LightMedium& medium;
    const Variant& variant;
    const float stopTransp;
    const int decay;
    Map& map;
    std::vector<float> work;
    std::array<std::vector<int32_t>, axisDirections.size()> reach, lengths;
    size_t d = 0;
};

class LightPropagation : public testing::Test {
    test::ThreadPool pool;
};

TEST_F(LightPropagation, DecaysWithDistanceInEveryDirection) {
    const Vec3i middle(8);
    const Color color(4, 2, 1);
    // An extinction of -1e-7 hardly dims the light but is not 0, so each cell counts as absorbing
    // and can be checked. Below, the enum's value serves as the exponent of the distance: 0, 1 or
    // 2.
    const LightMedium clear = makeMedium(Vec3i(17), [](const Vec3i&) { return -1e-7f; });
    for (const LightDecay decay : {LightDecay::none, LightDecay::inverse, LightDecay::inverseSquare}) {
        Map map;
        propagate(clear, TransmittanceVariant(), paramsWith(0.0f, decay), {{middle, color}}, map);
        forEachCell(clear.res, 0, std::ssize(map), [&](int64_t index, const Vec3i& cell) {
            const float divisor = std::pow(length((cell - middle).toVector()), static_cast<float>(decay));
            const Color expected = cell == middle ? Color{} : color / divisor;
            ASSERT_TRUE(test::isNear(map[index], expected, expected.r * 1e-5f)) << cell.toVector();
        });
    }
}

TEST_F(LightPropagation, FadesInSmokeAndEndsAtTheThreshold) {
    const LightMedium smoke = makeMedium(Vec3i(17), [](const Vec3i&) { return -0.1f; });
    Map map;
    propagate(smoke, TransmittanceVariant(), paramsWith(0.03f), {{Vec3i(8), Color(1.0f)}}, map);
    // Half the source's cell and four whole ones absorb: exp(-0.45) / 16. Seven cells away,
    // exp(-0.75) / 49 = 0.0096 makes 0.029 over three channels, under the threshold of 0.03. Six
    // cells away, 0.0145 makes 0.0435 and still counts.
    EXPECT_NEAR(map[smoke.res.indexOf({12, 8, 8})].r, 0.039852f, 1e-6f);
    EXPECT_NEAR(map[smoke.res.indexOf({8, 8, 1})].r, 0.0f, 0.0f) << "0.0096 in each channel is too faint";
    EXPECT_NEAR(map[smoke.res.indexOf({8, 8, 2})].r, std::exp(-0.65f) / 36, 1e-6f);

    // On a diagonal each of three pyramids brings a third, which alone is below that threshold.
    EXPECT_EQ(map[smoke.res.indexOf({11, 11, 11})].r, 0.0f);
    Map unlimited;
    propagate(smoke, TransmittanceVariant(), paramsWith(0.0f), {{Vec3i(8), Color(1.0f)}}, unlimited);
    // Three planes of sqrt(3) cells each and the source's half cell give exp(-0.5696) / 27. A
    // third of that is 0.0070, which makes only 0.021 over the three channels.
    EXPECT_NEAR(unlimited[smoke.res.indexOf({11, 11, 11})].r, 0.020954f, 1e-6f);
}

TEST_F(LightPropagation, SkippingEmptySpaceChangesNothingThatAbsorbs) {
    test::Random random;
    for (int round = 0; round < 25 && !HasFailure(); ++round) {
        const LightMedium medium = randomPuffs(random);
        const Vec3i source = randomCell(random, medium.box.min, medium.box.max);
        expectOracleLight(medium, TransmittanceVariant(), source);
        expectOracleLight(medium, OpacityVariant(paramsWith(0.0f)), source);
    }
}

TEST_F(LightPropagation, ASourceInOrBesideTheBoxLeavesNothingBehindForTheNext) {
    test::Random random;
    for (int round = 0; round < 30; ++round) {
        const LightMedium medium = randomPuffs(random);
        const VolumeShaderParams params = paramsWith(random.uniform(0.0f, 0.3f), LightDecay(round % 3));
        std::vector<LightSource> sources(30);
        for (LightSource& source : sources) {
            source = {randomCell(random, medium.box.min - Vec3i(2), medium.box.max + Vec3i(2)),
                      toColor(random.point(0.0f, 3.0f))};
        }
        const auto check = [&](const auto& variant) {
            // One propagator serves all sources in the first map, and a fresh one serves each
            // source in the second. The light is added in the same order, so the maps can only
            // differ if a source leaves something behind.
            Map together, oneByOne;
            propagate(medium, variant, params, sources, together);
            for (const LightSource& source : sources) propagate(medium, variant, params, {source}, oneByOne);
            EXPECT_TRUE(together == oneByOne) << "round " << round;
        };
        check(TransmittanceVariant());
        check(OpacityVariant(params));
    }
}

TEST_F(LightPropagation, WalksLinesEdgesAndQuadrantsLikeThePlainRecursiveWalkFromSourcesInAndBesideTheBox) {
    test::Random random;
    for (int round = 0; round < 60 && !HasFailure(); ++round) {
        const LightMedium medium = randomPuffs(random);
        VolumeShaderParams params = paramsWith(random.uniform(0.005f, 0.2f), LightDecay(round % 3));
        params.transfOwn = random.uniform(0.5f, 2.0f);
        const Vec3i nearLow = maxEach(medium.box.min - Vec3i(3), Vec3i(0));
        const Vec3i nearHigh = minEach(medium.box.max + Vec3i(3), medium.res - Vec3i(1));
        std::vector<LightSource> sources(24);
        for (LightSource& source : sources)
            source = {randomCell(random, nearLow, nearHigh), toColor(random.point(0.0f, 3.0f))};

        const auto check = [&](const auto& variant) {
            Map walked, plain(static_cast<size_t>(medium.res.cellCount()));
            propagate(medium, variant, params, sources, walked);
            LiteralPropagation literal(medium, variant, params, plain);
            for (const LightSource& source : sources) literal.propagateCellLight(source);
            const auto differing = std::ranges::mismatch(walked, plain);
            EXPECT_TRUE(differing.in1 == walked.end())
                << "round " << round << ", cell "
                << medium.res.cellAt(differing.in1 - walked.begin()).toVector();
        };
        check(TransmittanceVariant());
        check(OpacityVariant(params));
    }
}

TEST_F(LightPropagation, WalksTheLinesThatAShortReachOrTheBoxsFarSideLeavesOwed) {
    // Light leaves the origin along +x, so that t1 is y and t2 is z, and the source is a corner of its one
    // quadrant. Lines named by (y, z) absorb from x = 1 up to `planes`; all other cells but `cells` are
    // empty.
    using Lines = std::vector<std::array<int, 2>>;
    // exp(-20) is about 2e-9, so a dense cell is dark against the threshold of 0.05. A thin cell
    // lets 0.95 through and can be lit.
    constexpr float dense = -20.0f, thin = -0.05f;
    struct Case {
        const char* name;
        Vec3i res;
        int planes;
        Lines denseLines, thinLines;
        std::vector<std::pair<Vec3i, float>> cells;
    };
    const Case cases[] = {
        // The diagonal line at (1, 1) is lit in its first cell only, and nothing beside it is owed; the next
        // diagonal is lit where it crosses a thin cell.
        {"a diagonal whose reach is 1",
         Vec3i(3),
         2,
         {{0, 0}, {1, 0}, {0, 1}},
         {},
         {{{2, 1, 1}, dense}, {{2, 2, 2}, thin}}},
        // Only the edge at y = 1, outside the box, raises the line at (2, 1), which lies at both of the box's
        // bounds along y.
        {"a box one cell wide, beside the source", {4, 3, 3}, 3, {}, {{2, 0}, {2, 1}, {2, 2}}, {}},
        // The centre, the edge along z and the diagonal are dark, so that the one line owed in the
        // diagonal's row is the one at the box's far side, y = 2.
        {"a source before the box, owing only a line at its far side",
         {4, 3, 3},
         3,
         {{0, 0}, {0, 1}, {1, 1}},
         {{1, 0}, {2, 0}, {2, 1}, {2, 2}},
         {}},
    };
    const VolumeShaderParams params = paramsWith(0.05f, LightDecay::none);
    for (const Case& fixture : cases) {
        SCOPED_TRACE(fixture.name);
        const LightMedium medium = makeMedium(fixture.res, [&](const Vec3i& cell) {
            const auto single = std::ranges::find(fixture.cells, cell, &std::pair<Vec3i, float>::first);
            if (single != fixture.cells.end()) return single->second;
            const auto holds = [&](const Lines& lines) {
                return cell.x >= 1 && cell.x <= fixture.planes &&
                       std::ranges::find(lines, std::array{cell.y, cell.z}) != lines.end();
            };
            return holds(fixture.denseLines) ? dense : holds(fixture.thinLines) ? thin : 0.0f;
        });
        const auto check = [&](const auto& variant) {
            Map walked, plain(static_cast<size_t>(medium.res.cellCount()));
            propagate(medium, variant, params, {{Vec3i(0), Color(1.0f)}}, walked);
            LiteralPropagation(medium, variant, params, plain).propagateCellLight({Vec3i(0), Color(1.0f)});
            const auto differing = std::ranges::mismatch(walked, plain);
            EXPECT_TRUE(differing.in1 == walked.end())
                << "cell " << medium.res.cellAt(differing.in1 - walked.begin()).toVector();
        };
        check(TransmittanceVariant());
        check(OpacityVariant(params));
    }
}

TEST_F(LightPropagation, RunsAreCappedAndStopBitsNeedAnEmptyCone) {
    constexpr size_t backwards = 0, forwards = 3;
    const LightMedium rod =
        makeMedium({4200, 1, 1}, [](const Vec3i& c) { return c.x % 4199 == 0 ? -1.0f : 0.0f; });
    for (const auto& [x, ahead, behind] :
         {std::array{1, 0, 0}, {2, 4095, 1}, {4096, 1, 4095}, {4097, 0, 0}, {4098, 100, 1}}) {
        // A run leads to the next cell that is handled singly and is at most 4095. Forwards, 2 +
        // 4095 and 4096 + 1 both lead to cell 4097, and 4098 + 100 leads to 4198, the last empty
        // cell. Backwards, 4096 - 4095 leads to cell 1.
        EXPECT_EQ(rod.runs[forwards][x].run(), ahead) << x;
        EXPECT_EQ(rod.runs[backwards][x].run(), behind) << x;
    }

    const LightMedium corners =
        makeMedium(Vec3i(12), [](const Vec3i& c) { return c == Vec3i(0) || c == Vec3i(11) ? -1.0f : 0.0f; });
    const auto stopBits = [&](const Vec3i& cell) {
        return corners.runs[forwards][corners.res.indexOf(cell)].bits & RunWord::allStopBits;
    };
    EXPECT_EQ(stopBits({11, 5, 5}), RunWord::allStopBits);
    // Seen from (4, 5, 5), the far corner lies at (7, 6, 6), in the cone towards +y and +z alone.
    // From (4, 10, 5) it lies at (7, 1, 6), and the bit towards -y and +z stays clear as well,
    // although the corner is one cell outside that quadrant.
    EXPECT_EQ(stopBits({4, 5, 5}), RunWord::allStopBits & ~RunWord::stopBit(1, 1));
    EXPECT_EQ(stopBits({4, 10, 5}), RunWord::stopBit(1, -1) | RunWord::stopBit(-1, -1));
    EXPECT_EQ(stopBits({9, 11, 11}), 0);
}

TEST(ScatteredLight, GoesDeeperInBrighterSmokeAndEndsWithTheTable) {
    VolumeShaderParams params = paramsWith(0.0f);
    params.transfOwn = 2.0f;
    const OpacityVariant variant(params);
    // With this transfOwn, the value 12 corresponds to a depth of 3. A channel of colour 1 lets
    // through 1 / (1 + 3), one of colour 0 exp(-3), and one of colour a in between (1 - a) /
    // (exp(3 * (1 - a)) - a).
    EXPECT_TRUE(test::isNear(*variant.transmitted(12.0f),
                             {0.25f, 0.5f / (std::exp(1.5f) - 0.5f), std::exp(-3.0f)}, 1e-4f));
    // A depth of 0.5 is read halfway along the straight piece from 1 to 1/2. The curve itself
    // would give 0.667.
    EXPECT_FLOAT_EQ(variant.transmitted(2.0f)->r, 0.75f);
    EXPECT_EQ(variant.transmitted(48.0f)->b, 0.0f);
    // Past the end of the table there is no value at all, which is the sign for a march to stop.
    EXPECT_FALSE(variant.transmitted(400.0f));

    params.transfOwn = 0.0f;
    for (const float value : {0.0f, 1.0f, -1.0f}) EXPECT_FALSE(OpacityVariant(params).transmitted(value));
}

} // namespace
