/*
 * Writes small OpenVDB files, loads them as frames and compares cells, ranges, geometry, time, log
 * text and result codes with values worked out from the files' descriptions. Most tests describe a
 * VdbFile and hand it to the fixture, which writes it to one scratch path and reads it into one
 * frame. Each load therefore replaces the frame, and a load with nothing but a mapping reads the
 * last file again. Later tests go below the frame and call the grid's read, write, sum and range
 * functions directly, or watch the heap while a frame loads.
 */
#include "cache/io/import.h"
#include "grid/import_entry_points.h"
#include "tests/support/folders.h"
#include "tests/support/grid_values.h"
#include "tests/support/heap_faults.h"
#include "tests/support/log_capture.h"
#include "tests/support/near.h"
#include "tests/support/random.h"
#include "tests/support/vdb_file.h"
#include "tests/support/vdb_library.h"

#include <cfloat>
#include <filesystem>
#include <malloc.h>
#include <numeric>

namespace {

using namespace GridChannels;
using test::VdbFile;
using test::VdbGrid;
using enum VdbGrid::Values;

/// Whole numbers that a half holds exactly, different in each cell and component.
Vector numbered(const Vector& p) {
    // The factors 4 and 12 are the strides of a block of 4 by 3 by 2 cells, which are thus
    // numbered 1 to 24: cell (3, 2, 1) gives 1 + 3 + 8 + 12 = 24 and the vector (24, -24, 48). In
    // a larger block, such as that of scatteredGrid, numbers repeat.
    const float number = 1 + p.x + 4 * p.y + 12 * p.z;
    return {number, -number, 2 * number};
}

// The block starts away from the origin and partly below it. The function gets positions counted
// from the block's first voxel, so voxel (-2, -1, 7) holds the number 1.
const VdbGrid::Block block{{-2, -1, 7}, {4, 3, 2}, numbered};
const VdbGrid density{.name = "density", .blocks = {block}};
const VdbGrid velocity{.name = "v", .values = vectors, .blocks = {block}};
constexpr const char* bothGrids = "2,density;4,v;5,v;6,v;";

// Builds a dense grid of the block's size and lists its cells, so the expected values come in the
// same order as those that cellsOf reads from a frame.
std::vector<float> numberedCells(int component) {
    return test::cellsOf(test::makeGrid(block.size, [&](const Vector& p) { return numbered(p)[component]; }));
}

// Holds the one scratch file and the one frame that the tests share between their loads. The
// library is declared before the frame and so outlives its grids.
class VdbImport : public testing::Test {
protected:
    ReadResult load(const char* mapping, bool headerOnly = false) {
        // 7.0 is the time that the frame reports if the file's metadata has none, as
        // HeaderHasTheGeometryAndTheTime checks.
        return frame.loadFile(path.c_str(), mapping, 7.0, true, headerOnly);
    }

    ReadResult load(const VdbFile& file, const char* mapping) {
        file.write(path);
        return load(mapping);
    }

    // Takes a world point to cells with the frame's transform and reads three channels in a row.
    // From ChT on, x is the temperature and y the smoke. A channel that was not loaded reads 0.
    Vector sampleInWorld(const Vector& point, int firstChannel) const {
        float values[3];
        frame.sampleChannels(frame.transform.transformPoint(point), firstChannel, 3, values);
        return {values[0], values[1], values[2]};
    }

    bool hasNoGrids() const { return std::ranges::none_of(frame.channels, &GridChannelProxy<float>::data); }

    const test::VdbLibrary library;
    const std::string path = test::scratchPath("frame.vdb");
    ZorvaneFrameData frame;
};

TEST_F(VdbImport, ReadsEveryKindOfRealAndVectorGridAsPlainValues) {
    for (const auto values : {floats, halves, doubles, vectors, doubleVectors, intVectors}) {
        for (const bool isStreamed : {false, true}) {
            SCOPED_TRACE(testing::Message() << "kind " << static_cast<int>(values) << ", " << isStreamed);
            // Level sets are tried along with streaming, so each kind of value is read once with
            // both and once with neither. The mapping names blue before red and green, to show
            // that the component follows the channel and not the order of the text.
            const VdbGrid grid{.name = "g", .values = values, .isLevelSet = isStreamed, .blocks = {block}};
            ASSERT_EQ(load({.grids = {density, grid}, .isStreamed = isStreamed}, "9,g;7,g;8,g;"),
                      ReadResult::ok);
            EXPECT_EQ(frame.channelMask, colorMask);
            EXPECT_EQ(frame.resolution, block.size);
            for (int i = 0; i < 3; ++i) {
                // This relies on the order of the enumerators, in which the real kinds come before
                // the vector kinds. Each channel of a real grid shows component 0.
                const int component = values >= vectors ? i : 0;
                EXPECT_EQ(test::cellsOf(frame.channels[ChRed + i]), numberedCells(component));
                EXPECT_EQ(frame.channels[ChRed + i].data->vdbIndex, component);
                // The other components must outlive this one.
                frame.channels[ChRed + i].release();
            }
        }
    }
}

TEST_F(VdbImport, FillsOnlyTheChannelsThatHaveAUsableGrid) {
    const VdbFile file{
        .grids = {
            density, {.name = "Fuel_zor", .isInstance = true}, velocity, {.name = "dots", .values = points}}};
    file.write(path);
    // Each mapping goes with the channels it should fill. An empty one goes by the grids' own
    // names, of which just Fuel_zor matches a channel. Numbers outside the channels, missing names
    // and point grids are passed over, and so is a vector grid for a channel that takes a single
    // value, such as 2 or 10. If nothing is left, the file counts as broken.
    const std::pair<const char*, uint32_t> cases[] = {
        {"", bit(ChFuel)},
        {"-1,density;32,density;2147483647,v;1,dots;2,density;3,missing;", bit(ChSmoke)},
        {"1,density;2,v;30,v;31,v;32,v;", bit(ChT)},
        {"4,v;5,v;6,v;7,v;8,v;9,v;10,v;", velocityMask | colorMask},
        {"2,dots;3,missing;", 0},
    };
    for (const auto& [mapping, mask] : cases) {
        SCOPED_TRACE(mapping);
        EXPECT_EQ(load(mapping), mask ? ReadResult::ok : ReadResult::broken);
        EXPECT_EQ(frame.channelMask, mask);
        for (int channel = 0; channel < slotCount; ++channel)
            EXPECT_EQ(frame.channels[channel].present, (mask & bit(channel)) != 0);
    }
    // Fuel_zor is an instance without voxels of its own, so its channel must show the numbers of
    // density.
    ASSERT_EQ(load(""), ReadResult::ok);
    EXPECT_EQ(test::cellsOf(frame.channels[ChFuel]), numberedCells(0));
}

TEST_F(VdbImport, HeaderHasTheGeometryAndTheTime) {
    VdbGrid placed = density;
    placed.voxelToWorld = Transform::scaling({0.5f, 0.25f, 2}).then(Transform::translation({10, 20, 30}));
    VdbFile{.grids = {placed}, .metadata = {{"frameTime", 1.5}, {"frameTimeStep", 0.04}}}.write(path);
    // Reading the header alone still fills the mask, the resolution and the transform, but creates
    // no grids.
    ASSERT_EQ(load("2,density;", /*headerOnly=*/true), ReadResult::ok);
    EXPECT_TRUE(hasNoGrids());
    EXPECT_EQ(frame.channelMask, bit(ChSmoke));
    EXPECT_EQ(frame.resolution, block.size);
    // The frame's transform leads from the world to cells. The first voxel (-2, -1, 7) lies at (-1
    // + 10, -0.25 + 20, 14 + 30) and must become cell 0. The next point is voxel (1, 1, 8), the
    // last cell.
    EXPECT_EQ(frame.transform.transformPoint({9, 19.75f, 44}), Vector(0.0f));
    EXPECT_EQ(frame.transform.transformPoint({10.5f, 20.25f, 46}), Vector(3, 2, 1));
    EXPECT_EQ(frame.headerBlock.frameTime, 1.5);
    EXPECT_EQ(frame.frameTimeStep, 0.04f);
    EXPECT_FALSE(frame.flags.has(FrameFlag::downsampled));

    ASSERT_EQ(load({.grids = {placed}}, "2,density;"), ReadResult::ok);
    // Without metadata the time is the one given to loadFile, and the step falls back to 1/30.
    EXPECT_EQ(frame.headerBlock.frameTime, 7.0);
    EXPECT_EQ(frame.frameTimeStep, 1.0f / 30.0f);
}

TEST_F(VdbImport, CellsCoverAllActiveVoxelsAndTheOthersReadTheBackground) {
    // The inactive box reaches further than the active voxels on each side. Neither may it widen
    // the frame, nor may its -5 show up in a cell.
    const VdbGrid heat{.name = "heat",
                       .background = Vector(300.0f),
                       .fills = {{Vec3i(-20), Vec3i(40), Vector(-5.0f), /*isActive=*/false},
                                 {Vec3i(8), Vec3i(8), Vector(900.0f)}}};
    ASSERT_EQ(load({.grids = {density, heat}}, "1,heat;2,density;"), ReadResult::ok);
    // The frame is the box around the active voxels of both grids: x runs from -2 to 15, y from -1
    // to 15 and z from 7 to 15.
    EXPECT_EQ(frame.resolution, Vec3i(18, 17, 9));
    // Here density has its first voxel and heat has none, so the temperature is the background,
    // 300. The third channel was not loaded and reads 0.
    EXPECT_EQ(sampleInWorld(block.first.toVector(), ChT), Vector(300, 1, 0));
    EXPECT_EQ(sampleInWorld(Vector(15.0f), ChT), Vector(900, 0, 0));
    float range[2];
    ASSERT_TRUE(frame.getChannelRange(ChT, range));
    // The second number is the span: 300 + 600 gives the highest value, 900.
    EXPECT_EQ(std::pair(range[0], range[1]), std::pair(300.0f, 600.0f));

    // A grid that fills every cell has no background in its range, and one without voxels nothing else.
    ASSERT_EQ(load("1,heat;"), ReadResult::ok);
    ASSERT_TRUE(frame.getChannelRange(ChT, range));
    EXPECT_EQ(std::pair(range[0], range[1]), std::pair(900.0f, 0.0f));
    // A grid without voxels gives a frame of a single cell that holds the background.
    ASSERT_EQ(load({.grids = {{.name = "heat", .background = heat.background}}}, "1,heat;"), ReadResult::ok);
    EXPECT_EQ(test::cellsOf(frame.channels[ChT]), std::vector{300.0f});
}

TEST_F(VdbImport, ReadsInfinitiesAsTheNearerEndOfTheFiniteRangeAndSaysSo) {
    constexpr float infinity = std::numeric_limits<float>::infinity();
    constexpr float nan = std::numeric_limits<float>::quiet_NaN();
    // The third cell holds the background, 0, which is the lowest value.
    const std::vector<float> values{0.5f, infinity, 0, 3, nan, 1};
    const VdbGrid smoke{.name = "smoke", .blocks = {{Vec3i(0), {6, 1, 1}, test::scalars([&](const Vector& p) {
                                                         return values.at(int(p.x));
                                                     })}}};
    // A tile of infinities, and two voxels beside it.
    const VdbGrid heat{.name = "heat",
                       .background = Vector(1.5f),
                       .fills = {{Vec3i(0), Vec3i(8), Vector(-infinity)}},
                       .blocks = {{{8, 0, 0}, {2, 1, 1}, [](const Vector& p) { return Vector(p.x + 1); }}}};
    // The same with a background below the voxels: the infinities become the voxels' end, not the grid's.
    VdbGrid fuel = heat;
    fuel.name = "fuel";
    fuel.background = Vector(0.5f);
    // The capture must exist before the load, or the warnings would be missed.
    const test::LogCapture log;
    // Channel 2 names two grids, of which the file has just the second. The warning quotes both
    // names, since either could have filled the channel.
    ASSERT_EQ(load({.grids = {smoke, heat, fuel}}, "2,density;2,smoke;1,heat;10,fuel;"), ReadResult::ok);
    ASSERT_EQ(frame.resolution, Vec3i(10, 8, 8));

    std::vector<float> smokeRead;
    for (int x = 0; x < 6; ++x) smokeRead.push_back(test::cellOf(frame.channels[ChSmoke], {x, 0, 0}));
    // NaN is not equal to itself, so the lists are compared as text. The infinity has become 3,
    // while the NaN stays as it was.
    EXPECT_EQ(test::listed(smokeRead), test::listed(std::vector<float>{0.5f, 3, 0, 3, nan, 1}));
    const auto heatAt = [&](const Vec3i& cell) { return test::cellOf(frame.channels[ChT], cell); };
    // The tile's negative infinities become 1, the lowest of the finite voxels, and cell (9, 7,
    // 7), which has no voxel, keeps the background 1.5.
    EXPECT_EQ(std::vector({heatAt({0, 0, 0}), heatAt({7, 7, 7}), heatAt({9, 0, 0}), heatAt({9, 7, 7})}),
              std::vector<float>({1, 1, 2, 1.5f}));
    // The infinities of fuel become 1 as well, although its background is 0.5. The range checked
    // below does start at that background.
    EXPECT_EQ(std::pair(test::cellOf(frame.channels[ChFuel], {0, 0, 0}),
                        test::cellOf(frame.channels[ChFuel], {9, 7, 7})),
              std::pair(1.0f, 0.5f));
    for (const auto& [channel, lowest, highest] :
         {std::tuple(ChSmoke, 0.0f, 3.0f), std::tuple(ChT, 1.0f, 2.0f), std::tuple(ChFuel, 0.5f, 2.0f)}) {
        float range[2];
        ASSERT_TRUE(frame.getChannelRange(channel, range));
        EXPECT_EQ(std::pair(range[0], range[1]), std::pair(lowest, highest - lowest)) << channel;
    }

    const std::string logged = log.text();
    // One warning for each grid, not for each voxel: a tile of 8 cubed counts as 512 voxels in a
    // single line.
    EXPECT_EQ(test::timesFound(logged, "[WARNING]"), 3) << logged;
    EXPECT_EQ(test::timesFound(logged,
                               "frame.vdb, grid \"density\" or \"smoke\": 2 voxels are not finite. "
                               "Infinities are read as the nearer end of the finite range, 0 to 3.\n"),
              1)
        << logged;
    EXPECT_EQ(test::timesFound(logged, "grid \"heat\": 512 voxels are not finite."), 1) << logged;
    EXPECT_EQ(test::timesFound(logged, "grid \"fuel\": 512 voxels are not finite. Infinities are read as the "
                                       "nearer end of the finite range, 1 to 2.\n"),
              1)
        << logged;
}

TEST_F(VdbImport, ChannelsThatShowOneGridOrItsInstanceAreWrittenApart) {
    const VdbGrid instance{.name = "Fuel_zor", .isInstance = true};
    ASSERT_EQ(load({.grids = {density, instance}}, "2,density;1,density;10,Fuel_zor;"), ReadResult::ok);
    const std::vector<float> before = numberedCells(0);
    for (const int written : {ChSmoke, ChT, ChFuel}) {
        SCOPED_TRACE(written);
        // Three channels show the same voxels, twice as one grid and once through its instance.
        // Writing -1 through one of them must leave the other two with their numbers 1 to 24, so
        // they may not share storage that is written to.
        const GridChannelData<float>& record = *frame.channels[written].data;
        for (int64_t cell = 0; cell < record.res.cellCount(); ++cell)
            WriteVDBvoxel(record.vdbGrid, record.vdbIndex, cell, -1.0f);
        for (const int other : {ChSmoke, ChT, ChFuel}) {
            if (other != written) {
                EXPECT_EQ(test::cellsOf(frame.channels[other]), before);
            }
        }
        // The written channel is spoiled now, so the untouched file is read again before the next
        // one takes its turn.
        ASSERT_EQ(load("2,density;1,density;10,Fuel_zor;"), ReadResult::ok);
    }
}

TEST_F(VdbImport, VelocityMovesAsManyCellsAsItMovesWorldUnits) {
    const Transform turned =
        Transform::scaling({0.5f, 0.25f, 2}).then(Transform::rotation({0.6f, 0, 0.8f}, 1));
    const Vector wind{3, -4, 5};
    VdbFile file{.grids = {{.name = "v", .values = vectors, .voxelToWorld = turned}}};
    file.grids[0].fills = {{Vec3i(-8), Vec3i(20), wind}};
    // The same wind once more as three real grids, named so that the empty mapping finds them.
    // Under a rotation each component in cells depends on all three in the world, so the importer
    // must combine the grids, although their sizes of 17, 18 and 19 differ.
    for (int axis = 0; axis < 3; ++axis) {
        file.grids.push_back({.name = importName(ChVelX + axis), .voxelToWorld = turned});
        file.grids.back().fills = {{Vec3i(-8), Vec3i(17 + axis), Vector(wind[axis])}};
    }
    for (const char* mapping : {"4,v;5,v;6,v;", ""}) {
        ASSERT_EQ(load(file, mapping), ReadResult::ok);
        // Voxel 8 is the last that the smallest grid holds, -8 + 17 - 1.
        for (const Vector& voxel : {Vector(-4.0f), Vector(8.0f)}) {
            const Vector inCells = sampleInWorld(turned.transformPoint(voxel), ChVelX);
            // Taking the velocity in cells back through the grid's transform must give the wind in
            // world units.
            EXPECT_TRUE(test::isNear(turned.transformVector(inCells), wind, 1e-3f));
        }
    }
}

TEST_F(VdbImport, GridsAreResampledToTheTransformOfTheFirst) {
    // Interpolation between voxels reproduces a linear ramp, so the resampled values can be
    // compared with the formula itself. The 50 keeps them well away from the background, 0.
    const auto ramp = [](const Vector& world) { return 50 + world.x + 2 * world.y - world.z; };
    const Transform coarse = Transform::scaling(Vector(2.0f)).then(Transform::translation({0.5f, -3, 1}));
    const VdbGrid heat{.name = "heat",
                       .voxelToWorld = coarse,
                       .isLevelSet = true,
                       .blocks = {{Vec3i(0), Vec3i(6), test::scalars([&](const Vector& voxel) {
                                       return ramp(coarse.transformPoint(voxel));
                                   })}}};
    // The file has heat first and heat has the lower channel, but the mapping begins with density.
    // The unit cells checked next show that the mapping's order decides.
    ASSERT_EQ(load({.grids = {heat, density}}, "2,density;1,heat;"), ReadResult::ok);
    EXPECT_EQ(frame.transform.transformVector(Vector(1.0f)), Vector(1.0f));
    EXPECT_EQ(sampleInWorld(block.first.toVector(), ChT).y, 1.0f);
    // The voxels of heat span 0.5 to 10.5, -3 to 7 and 1 to 11 in the world. The points lie within
    // that box, two of them on its faces.
    for (const Vector& point : {Vector(1, -3, 1), Vector(4.5f, 2.25f, 7), Vector(10, 7, 11)})
        EXPECT_NEAR(sampleInWorld(point, ChT).x, ramp(point), 1e-4f);
}

TEST_F(VdbImport, AGridOfTooManyCellsIsDownsampledAndStaysInPlace) {
    // The first puff starts at -600 and the second ends at size - 601, so the box around them is
    // exactly `size` voxels wide, while few voxels are stored.
    const auto twoPuffs = [](int size) {
        return VdbFile{.grids = {{.name = "density",
                                  .fills = {{Vec3i(-600), Vec3i(12), Vector(1.0f)},
                                            {Vec3i(size - 612), Vec3i(12), Vector(2.0f)}}}}};
    };
    // 1290 cubed is the last cube below 2^31.
    for (const int size : {1290, 1291}) {
        ASSERT_EQ(load(twoPuffs(size), "2,density;"), ReadResult::ok);
        // 1290 cubed is 2,146,689,000 and stays below 2^31 = 2,147,483,648, while 1291 cubed is
        // 2,151,685,171. The larger grid is halved to about 646 cells a side.
        EXPECT_EQ(frame.flags.has(FrameFlag::downsampled), size == 1291);
        EXPECT_NEAR(frame.resolution.x, size == 1291 ? 646 : size, 2);
        // World positions must hold at either resolution: -594 lies inside the first puff, 0
        // between the two, and 684 inside the second for both sizes.
        EXPECT_EQ(sampleInWorld(Vector(-594.0f), ChSmoke).x, 1.0f);
        EXPECT_EQ(sampleInWorld(Vector(0.0f), ChSmoke).x, 0.0f);
        EXPECT_EQ(sampleInWorld(Vector(684.0f), ChSmoke).x, 2.0f);
    }
}

/// A density of background 0.5: numbered voxels, a box of 2 that holds whole tiles, an inactive box of 7,
/// and one voxel of 3 at `lonely`.
VdbFile scatteredGrid(const Vec3i& lonely) {
    return {.grids = {{.name = "density",
                       .background = Vector(0.5f),
                       .fills = {{{16, 0, 0}, Vec3i(24), Vector(2.0f)},
                                 {{0, 16, 16}, Vec3i(8), Vector(7.0f), /*isActive=*/false},
                                 {lonely, Vec3i(1), Vector(3.0f)}},
                       .blocks = {{Vec3i(0), {13, 9, 11}, numbered}}}}};
}

/// What `scatteredGrid` holds at a voxel, worked out from its description.
float scatteredValue(const Vec3i& voxel, const Vec3i& lonely) {
    const auto holds = [&](const Vec3i& first, const Vec3i& size) { return size.holds(voxel - first); };
    if (holds(Vec3i(0), {13, 9, 11})) return numbered(voxel.toVector()).x;
    if (holds({16, 0, 0}, Vec3i(24))) return 2.0f;
    // The inactive box of 7 has no case of its own, since its voxels read the background, 0.5.
    return voxel == lonely ? 3.0f : 0.5f;
}

TEST_F(VdbImport, EveryReadOfACellAgreesWithTheGridHoweverFarApartItsVoxelsLie) {
    // Far off, the lonely voxel makes a box of millions of leaves' places, against a handful of leaves.
    for (const Vec3i& lonely : {Vec3i(50, 3, 7), Vec3i(1 << 20, 3, 7)}) {
        SCOPED_TRACE(lonely.x);
        ASSERT_EQ(load(scatteredGrid(lonely), "2,density;"), ReadResult::ok);
        const Vec3i size = frame.resolution;
        ASSERT_EQ(size, Vec3i(lonely.x + 1, 24, 24));
        const GridChannelData<float>& grid = *frame.channels[ChSmoke].data;
        // A position outside the box reads the nearest cell on its border, so the cell is clamped
        // before it is looked up. Each expected sum and range below is built on this.
        const auto expected = [&](const Vec3i& cell) {
            return scatteredValue(minEach(maxEach(cell, Vec3i(0)), size - Vec3i(1)), lonely);
        };

        test::Random random;
        const auto near = [&](const Vec3i& place, int reach) {
            return place + Vec3i(random.below(2 * reach), random.below(2 * reach), random.below(2 * reach)) -
                   Vec3i(reach);
        };
        // The weights 1 to 27 all differ, so two taps that trade places change the sum wherever
        // their values differ.
        float weights[27];
        std::iota(weights, weights + 27, 1.0f);
        for (int trial = 0; trial < 3000; ++trial) {
            // Around the voxels, around the lonely one, and anywhere, far outside the box too.
            const Vec3i cell = trial % 3 == 0   ? near(Vec3i(20), 28)
                               : trial % 3 == 1 ? near(lonely, 6)
                                                : near(Vec3i(0), 2 * lonely.x);
            SCOPED_TRACE(testing::Message() << cell.x << " " << cell.y << " " << cell.z);
            // The single read takes an index into the box, which has no meaning for a cell
            // outside. The cubes take coordinates and are tried everywhere.
            if (size.holds(cell)) {
                ASSERT_EQ(ReadVDBvoxel(grid.vdbGrid, 0, size.indexOf(cell)), expected(cell));
            }

            float sum2 = 0, sum3 = 0, min2 = FLT_MAX, max2 = -FLT_MAX, min3 = FLT_MAX, max3 = -FLT_MAX;
            // One loop serves both cubes. All 27 taps go to the larger, which is centred on the
            // cell. The first 8 also go to the smaller, which starts at the cell and reaches one
            // further on each axis.
            for (int tap = 0; tap < 27; ++tap) {
                const Vec3i step = Vec3i(3).cellAt(tap);
                const float around = expected(cell - Vec3i(1) + step);
                sum3 += weights[tap] * around;
                min3 = std::min(min3, around);
                max3 = std::max(max3, around);
                if (tap < 8) {
                    const float above = expected(cell + Vec3i(2).cellAt(tap));
                    sum2 += weights[tap] * above;
                    min2 = std::min(min2, above);
                    max2 = std::max(max2, above);
                }
            }
            // Every sum is exact, whatever the order of its terms.
            ASSERT_EQ(SumVDBcube2x2(grid.vdbGrid, 0, cell.data(), weights), sum2);
            ASSERT_EQ(SumVDBcube3x3(grid.vdbGrid, 0, cell.data(), weights, 0.0f), sum3);
            float min = FLT_MAX, max = -FLT_MAX;
            MinMaxVDBcube2x2(grid.vdbGrid, 0, cell.data(), &min, &max);
            ASSERT_EQ(std::pair(min, max), std::pair(min2, max2));
            min = FLT_MAX, max = -FLT_MAX;
            MinMaxVDBcube3x3(grid.vdbGrid, 0, cell.data(), &min, &max);
            ASSERT_EQ(std::pair(min, max), std::pair(min3, max3));
        }
        // At the ends of the coordinates, every tap reads a corner of the box.
        for (int corner = 0; corner < 8; ++corner) {
            // The three bits of `corner` choose the upper or lower end for each axis. A step of
            // one beyond these ends would overflow an int, so the taps have to be clamped without
            // leaving its range.
            const auto end = [&](int axis) { return corner >> axis & 1 ? INT32_MAX : INT32_MIN; };
            const Vec3i cell(end(0), end(1), end(2));
            const float value = expected(cell);
            // As the taps read one and the same value, the sums are that value times the weights:
            // 1 to 8 add up to 36, and 1 to 27 to 378.
            EXPECT_EQ(SumVDBcube2x2(grid.vdbGrid, 0, cell.data(), weights), 36 * value);
            EXPECT_EQ(SumVDBcube3x3(grid.vdbGrid, 0, cell.data(), weights, 0.0f), 378 * value);
            float min = FLT_MAX, max = -FLT_MAX;
            MinMaxVDBcube2x2(grid.vdbGrid, 0, cell.data(), &min, &max);
            MinMaxVDBcube3x3(grid.vdbGrid, 0, cell.data(), &min, &max);
            EXPECT_EQ(std::pair(min, max), std::pair(value, value));
        }

        // A written cell reads back, in a leaf, a tile and empty space alike.
        for (const Vec3i& cell :
             {Vec3i(2, 3, 4), Vec3i(30, 10, 20), Vec3i(44, 20, 20), lonely - Vec3i(2, 0, 0)}) {
            WriteVDBvoxel(grid.vdbGrid, 0, size.indexOf(cell), -9.0f);
            EXPECT_EQ(ReadVDBvoxel(grid.vdbGrid, 0, size.indexOf(cell)), -9.0f);
            float min = FLT_MAX, max = -FLT_MAX;
            MinMaxVDBcube2x2(grid.vdbGrid, 0, cell.data(), &min, &max);
            // -9 is below every other value in the grid, so the range must find it if it looks at
            // the voxel just written and not at what the grid held before.
            EXPECT_EQ(min, -9.0f);
        }
    }
}

TEST_F(VdbImport, StoringEveryCellsOwnValueAddsNoVoxels) {
    // As smoothing may do, over leaves, a tile and empty space.
    ASSERT_EQ(load(scatteredGrid(Vec3i(50, 3, 7)), "2,density;"), ReadResult::ok);
    const GridChannelData<float>& grid = *frame.channels[ChSmoke].data;
    // Walks the grid from voxel to voxel and counts the steps that yield one. Without a walk the
    // count is 0, which the check on `active` below catches, and a walk that was begun has to be
    // ended.
    const auto activeVoxels = [&] {
        int64_t count = 0;
        void* walk = ForEachVDBvoxelPrep(grid.vdbGrid, 0, 0);
        float value;
        int x, y, z;
        for (; walk && ForEachVDBvoxelStep(grid.vdbGrid, 0, walk, &value, &x, &y, &z); ++count)
            ForEachVDBvoxelNext(grid.vdbGrid, 0, walk, 1, 1, value);
        if (walk) ForEachVDBvoxelEnd(grid.vdbGrid, 0, walk);
        return count;
    };
    const int64_t active = activeVoxels();
    ASSERT_GT(active, 0);
    // Most of these cells have no voxel and read 0.5 or 2 from the background or a tile. Storing
    // that same value may not turn them into voxels, or a pass over the whole box would fill the
    // grid.
    for (int64_t cell = 0; cell < frame.resolution.cellCount(); ++cell)
        WriteVDBvoxel(grid.vdbGrid, 0, cell, ReadVDBvoxel(grid.vdbGrid, 0, cell));
    EXPECT_EQ(activeVoxels(), active);
}

/// Bytes that the C runtime's heap has handed out and not yet taken back.
int64_t heapBytesInUse() {
    const struct mallinfo2 books = mallinfo2();
    // The first number covers blocks within the heap's arenas, and the second those large enough
    // to be mapped on their own. Both are needed, or a big block would go unnoticed.
    return static_cast<int64_t>(books.uordblks + books.hblkhd);
}

TEST_F(VdbImport, AGridCostsMemoryForItsVoxelsAndNotForItsBox) {
    constexpr int64_t probe = 8 << 20;
    const int64_t booked = heapBytesInUse();
    // Finds out whether the books notice an allocation at all, as another allocator may stand in
    // for the C runtime's. The volatile pointer keeps the compiler from dropping the pair of
    // malloc and free.
    char* volatile block = static_cast<char*>(std::malloc(probe));
    const bool isBooked = heapBytesInUse() - booked >= probe;
    std::free(block);
    if (!isBooked) GTEST_SKIP() << "the C runtime keeps no books of its heap here";

    // Each of two voxels has a branch of the tree to itself, however far apart they are.
    const auto heldFor = [&](int apart) {
        VdbFile{.grids = {{.name = "density",
                           .fills = {{Vec3i(0), Vec3i(1), Vector(1.0f)},
                                     {{apart, 0, 0}, Vec3i(1), Vector(1.0f)}}}}}
            .write(path);
        // The count starts after the file is written, so that the writer's memory stays out of it.
        // The result is taken while `two` still holds its grids.
        const int64_t before = heapBytesInUse();
        ZorvaneFrameData two;
        EXPECT_EQ(two.loadFile(path.c_str(), "2,density;", 0.0, true, false), ReadResult::ok);
        EXPECT_EQ(two.resolution.x, apart + 1);
        return heapBytesInUse() - before;
    };
    // The first load may set up memory that stays for good, so its result is thrown away.
    heldFor(1 << 14);
    const int64_t nearBy = heldFor(1 << 14);
    // At 2^24 apart, even one byte for each leaf's place of 8 voxels along the row would come to 2
    // MiB, twice what is allowed here.
    EXPECT_LT(heldFor(1 << 24) - nearBy, 1 << 20) << nearBy << " bytes for voxels 2^14 apart";
}

TEST_F(VdbImport, UnusableFilesGiveAResultAndNoGrids) {
    std::filesystem::remove(path);
    EXPECT_EQ(load(bothGrids), ReadResult::notOpened);
    test::writeFile(path, "This text is longer than the header of a real file, and has nothing else of one.");
    EXPECT_EQ(load(bothGrids), ReadResult::broken);
    EXPECT_EQ(load({.grids = {}}, bothGrids), ReadResult::broken);
    // The velocity grid is usable, yet the frustum grid fails the whole file. Point grids, by
    // contrast, are merely passed over.
    EXPECT_EQ(load({.grids = {velocity, {.name = "density", .isFrustum = true}}}, bothGrids),
              ReadResult::broken);
    // Cells of this size have no inverse in single precision.
    EXPECT_EQ(
        load({.grids = {{.name = "density", .voxelToWorld = Transform::scaling(Vector(1e20f))}}}, bothGrids),
        ReadResult::broken);

    VdbFile{.grids = {density, velocity}}.write(path);
    const std::string whole = test::readFile(path);
    // The steps are one byte near both ends of the file and grow towards its middle, where 160
    // bytes from the nearer end the step is 11. Just density is asked for, but a cut among the
    // bytes of v must be noticed as well.
    for (size_t size = 0; size < whole.size(); size += 1 + std::min(size, whole.size() - size) / 16) {
        test::writeFile(path, whole.substr(0, size));
        ASSERT_EQ(load("2,density;"), ReadResult::broken) << "cut off at " << size;
        ASSERT_TRUE(hasNoGrids());
    }

    VdbFile{.grids = {density}, .isStreamed = true}.write(path);
    // A streamed file that lacks no more than its last byte must be refused too.
    std::filesystem::resize_file(path, std::filesystem::file_size(path) - 1);
    EXPECT_EQ(load(bothGrids), ReadResult::broken);
}

TEST_F(VdbImport, TheEntriesThatNothingCallsAreThereAndRefuse) {
    for (const auto entry : {GridImport::vdb.importFrameVDBFromStream, GridImport::vdb.GetAvailableChannels,
                             GridImport::vdb.ExportFrame}) {
        // The entries have to be there as functions, and what they return must not be 0.
        ASSERT_NE(entry, nullptr);
        EXPECT_NE(entry(), 0);
    }
}

TEST_F(VdbImport, RunningOutOfMemoryLeavesNothingBehind) {
    VdbFile{.grids = {density, velocity}}.write(path);
    // Worked out before any allocation is made to fail, so that the test's own memory is not what
    // runs out.
    const std::vector<float> expected = numberedCells(2);
    // Each run starts with a new frame and ends in one of two ways: the load reports success and
    // the cells are complete, or it reports that memory ran out. A success with damaged cells or a
    // different error fails the test.
    test::failEachAllocation([&](const test::HeapFault&) {
        ZorvaneFrameData loaded;
        const ReadResult result = importVDB(path.c_str(), &loaded, bothGrids, false, nullptr);
        if (result == ReadResult::ok)
            EXPECT_EQ(test::cellsOf(loaded.channels[ChVelZ]), expected);
        else
            EXPECT_EQ(result, ReadResult::vdbOutOfMemory);
    });
}

} // namespace
