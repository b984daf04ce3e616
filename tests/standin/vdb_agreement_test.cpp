// One simulation, stored as Tuvo and as OpenVDB, must look the same to everything that reads a frame.
#include "cache/loader/frame_loader.h"
#include "foundation/os/environment.h"
#include "grid/samplers.h"
#include "standin/preview/looks.h"
#include "tests/support/grid_values.h"
#include "tests/support/random.h"
#include "tests/support/staged_render.h"
#include "tests/support/thread_pool.h"
#include "tests/support/vdb_file.h"
#include "tests/support/vdb_library.h"

namespace {

using namespace GridChannels;

constexpr int threadCount = 8;
constexpr Vec3i resolution{22, 19, 20};
constexpr float voxelSize = 0.25f;
// Pairs of a channel's number and the name of the grid that fills it. The vector grid v is named
// three times, and channels 4, 5 and 6 take its x, y and z.
constexpr const char* mapping = "1,heat;2,density;4,v;5,v;6,v;";
// writeFrame stores no grid for ChSpeed in either format, yet expectSameFrames wants cells for it
// from both loaders.
constexpr int comparedChannels[] = {ChT, ChSmoke, ChSpeed, ChVelX, ChVelY, ChVelZ};

/// A ball that drifts with the frame and is cut by the grid's edges, in empty space.
test::ScalarField smokeOf(int frame) {
    // The value falls from 1 at the centre to 0 at a distance of 9 cells and is held at 0 beyond.
    return [frame](const Vector& p) {
        return std::max(0.0f, 1 - length(p - Vector(5.0f + static_cast<float>(frame), 6, 12)) / 9);
    };
}

/// In cells per second. It is nowhere zero, and so spans the grid.
Vector wind(const Vector& p) {
    return {30 + p.y, 8 * std::sin(p.z), -p.x};
}

/// Writes frame `frame` in both formats. The temperature is a box that holds a whole tile.
void writeFrame(int frame) {
    // The grid shifts by one voxel from frame 0 to frame 1, so the two frames together span 23
    // cells in x and not 22. AfterBlendingInEveryMode relies on this.
    const Vec3i firstVoxel{-13 + frame, -9, -3};
    const Transform voxelToWorld =
        Transform::scaling(Vector(voxelSize)).then(Transform::translation({7, -2, 1}));
    const std::string path = test::scratchPath("both_" + std::to_string(frame));
    const Box hotBox{Vector(1.0f), Vector(17.0f)};

    standin::TuvoFrame tuvo(resolution);
    // A Tuvo frame counts its cells from 0, so the world is first taken to voxels and then moved
    // by the first voxel: voxel (-13, -9, -3) of frame 0 becomes cell (0, 0, 0).
    tuvo.transform = voxelToWorld.inverse().then(Transform::translation(-firstVoxel.toVector()));
    tuvo.addGrid(ChT, [&](const Vector& p) { return hotBox.contains(p) ? 900.0f : 0.0f; });
    tuvo.addGrid(ChSmoke, smokeOf(frame));
    tuvo.addVectorGrid(ChVelX, wind);
    tuvo.write(path + ".tuv");

    // The VDB grid holds world units per second, and the importer turns them back into cells. At y
    // = 0 the x component is 30 cells, stored as 30 * 0.25 = 7.5.
    const auto worldWind = [](const Vector& p) { return wind(p) * voxelSize; };
    test::VdbFile vdb{
        .grids = {
            {.name = "heat", .fills = {{firstVoxel + Vec3i(1), Vec3i(17), Vector(900.0f)}}},
            {.name = "density", .blocks = {{firstVoxel, resolution, test::scalars(smokeOf(frame))}}},
            {.name = "v",
             .values = test::VdbGrid::Values::vectors,
             .blocks = {{firstVoxel, resolution, worldWind}}},
        }};
    for (test::VdbGrid& grid : vdb.grids) grid.voxelToWorld = voxelToWorld;
    vdb.write(path + ".vdb");
}

bool agree(float held, float dense) {
    // The tolerance is relative for large values and fixed below 10: 900 may differ by 0.018, but
    // anything from -10 to 10 by 0.0002, so values near zero need not match to the last bit.
    return std::abs(held - dense) <= 2e-5f * std::max(std::abs(dense), 10.0f);
}

// Loads the same frame through one loader for each format and keeps the results side by side.
// `dense` and `held` point at the loaders' own frames, so they must be fetched again after each
// load. The library and the pool are declared before the loaders and therefore outlive them.
class VdbAgreement : public testing::Test {
protected:
    static void SetUpTestSuite() {
        // This runs once, before the suite's first fixture is built, so the thread count is set
        // before any of its loaders exists.
        os::setEnvironment("RUXO_NUM_THREADS", std::to_string(threadCount).c_str());
        writeFrame(0);
        writeFrame(1);
    }

    void load(int ticks, GridBlend blend = GridBlend::linear) {
        // The # takes the place of the frame number, 0 or 1, that writeFrame puts into the name.
        const std::string tuvoPath = test::scratchPath("both_#.tuv"),
                          vdbPath = test::scratchPath("both_#.vdb");
        tuvoLoader.loadFrame({.cacheTime = ticks, .path = tuvoPath.c_str(), .blendMode = {blend}});
        vdbLoader.loadFrame(
            {.cacheTime = ticks, .path = vdbPath.c_str(), .mappingText = mapping, .blendMode = {blend}});
        dense = tuvoLoader.resultFrame;
        held = vdbLoader.resultFrame;
        // An ASSERT would leave just this helper, and the test would go on to use a null frame. An
        // exception ends the test itself.
        if (!dense || !held) throw std::runtime_error("A frame did not load.");
    }

    void expectSameFrames() {
        ASSERT_EQ(held->resolution, dense->resolution);
        EXPECT_EQ(held->transform, dense->transform);
        for (const int channel : comparedChannels) {
            SCOPED_TRACE(importName(channel));
            const std::vector<float> expected = test::cellsOf(dense->getChannel(channel));
            ASSERT_FALSE(expected.empty());
            EXPECT_TRUE(std::ranges::equal(test::cellsOf(held->getChannel(channel)), expected, agree));
            float heldRange[2], denseRange[2];
            // Both arrays hold the lowest value and the span above it, not the highest value.
            ASSERT_TRUE(held->getChannelRange(channel, heldRange) &&
                        dense->getChannelRange(channel, denseRange));
            EXPECT_TRUE(std::ranges::equal(heldRange, denseRange, agree));
        }
    }

    const test::VdbLibrary library;
    const test::ThreadPool pool;
    CacheFrameLoader tuvoLoader, vdbLoader;
    ZorvaneFrameData* dense = nullptr;
    ZorvaneFrameData* held = nullptr;
};

TEST_F(VdbAgreement, InCellsAndInSamplesOfEveryKind) {
    load(0);
    expectSameFrames();
    // Without this check the test could compare two dense grids and prove nothing about the VDB
    // samplers.
    ASSERT_TRUE(held->channels[ChSmoke].data->isVdb);

    constexpr int count = ChVelZ + 1;
    std::atomic<int> disagreements = 0;
    ZORUtils::parallelFor("Sampling", threadCount, [&](ZORUtils::Job& job) {
        // Each job has its own seed, so the jobs test different points and the same ones in each
        // run.
        test::Random random(job.index + 1);
        for (const GridSampler sampler : GridSamplerTable) {
            // The points reach from -2 to 24, past both ends of a grid of 22 by 19 by 20 cells, so
            // reads across its border are compared too.
            for (const Vector& p : random.points(40, -2.0f, 24.0f)) {
                // Both arrays start at zero, so a channel that neither call writes compares equal.
                float inHeld[count]{}, inDense[count]{};
                sampler(held->channels, p, inHeld, count, ~bit(ChVelX), bit(ChVelX), ChSmoke);
                sampler(dense->channels, p, inDense, count, ~bit(ChVelX), bit(ChVelX), ChSmoke);
                disagreements += !std::ranges::equal(inHeld, inDense, agree);
            }
        }
    });
    EXPECT_EQ(disagreements, 0);
}

TEST_F(VdbAgreement, InTheRangeAroundEachCell) {
    load(0);
    // The smaller cube reaches from the cell to the next one on each axis, the larger one also a
    // cell below. `reachBelow` is that difference, and the expected corners are clamped to the
    // grid.
    for (const auto& [findRange, reachBelow] : {std::pair(&MinMaxVDBcube2x2, 0), {&MinMaxVDBcube3x3, 1}}) {
        const GridChannelData<float>& grid = *held->channels[ChVelX].data;
        const GridChannelProxy<float>& denseGrid = dense->getChannel(ChVelX);
        for (int64_t i = 0; i < resolution.cellCount(); i += 3) {
            const Vec3i cell = resolution.cellAt(i);
            float min = FLT_MAX, max = -FLT_MAX;
            findRange(grid.vdbGrid, grid.vdbIndex, cell.data(), &min, &max);
            // This component grows with y.
            ASSERT_EQ(min, test::cellOf(denseGrid, maxEach(cell - Vec3i(reachBelow), Vec3i(0))));
            ASSERT_EQ(max, test::cellOf(denseGrid, minEach(cell + Vec3i(1), resolution - Vec3i(1))));
        }
    }
}

TEST_F(VdbAgreement, AfterSmoothingWithNoise) {
    const SmoothingSettings settings{.temperature = {true, {.threshold = 100, .noise = 0.2f}},
                                     .smoke = {true, {.threshold = 0, .kernelParam = 3, .noise = 0.5f}},
                                     .velocity = {true, {.threshold = 2, .noise = 0.1f}}};
    // Smoothing is part of the load, so both loaders need their settings before it.
    tuvoLoader.setSmoothing(settings, {}, 160);
    vdbLoader.setSmoothing(settings, {}, 160);
    load(0);
    expectSameFrames();
    // Cell 9 on each axis is voxel (-4, 0, 6), inside a block of 8 cubed that the hot box fills
    // completely. Without noise it would read exactly 900.
    EXPECT_NE(test::cellOf(held->channels[ChT], Vec3i(9)), 900.0f) << "the tile has no noise";
    // This cell lies 9 cells from the ball's centre at (5, 6, 12), where the smoke is exactly 0,
    // so a positive value must come from the smoothing.
    EXPECT_GT(test::cellOf(held->channels[ChSmoke], {14, 6, 12}), 0.0f) << "no inactive voxel was written";
}

TEST_F(VdbAgreement, AfterBlendingInEveryMode) {
    int ticks = 0;
    for (const GridBlend blend : {GridBlend::linear, GridBlend::velocity, GridBlend::precise}) {
        SCOPED_TRACE(static_cast<int>(blend));
        vdbLoader.releaseFrames();
        tuvoLoader.releaseFrames();
        // Ticks 40, 80 and 120 all fall between frames 0 and 1, so each mode blends the same two
        // files. The frames were released first, so nothing from the previous mode is reused.
        load(ticks += 40, blend);
        ASSERT_EQ(held->resolution, resolution + Vec3i(1, 0, 0));
        expectSameFrames();
    }
}

/// Smoke that is lit, shadows itself and has fire in it, seen whole.
standin::Image renderFrame(standin::RenderLibrary& library, const char* cache, double road) {
    standin::Stage stage(library, {.threads = threadCount});
    standin::StagedSimulator& simulator = stage.addSimulator(test::scratchPath(cache));
    standin::lookLikeSmoke(simulator, Color(0.7f), 0.5f);
    standin::lookLikeFire(simulator, 0.02f);
    simulator.set(
        {{"rendMode", road}, {"usrchmap", std::string_view(cache).ends_with("vdb") ? mapping : ""}});
    stage.renderer.world.lamps = {standin::Lamp::directional({-1, -1, 2}, Color(1.0f))};
    stage.renderer.camera.imageWidth = stage.renderer.camera.imageHeight = 12;
    // The camera aims at the middle of the grid of frame 0. In x that is voxel -13 + 11 = -2, and
    // -2 * 0.25 + 7 = 6.5.
    standin::aimCamera(stage.renderer, {9, -16, 5}, {6.5f, -2, 2.75f}, 0.5f);

    standin::Render render(stage);
    EXPECT_TRUE(render.beginFrame());
    return stage.renderer.render();
}

TEST_F(VdbAgreement, InPixels) {
    standin::RenderLibrary renderLibrary;
    ASSERT_TRUE(renderLibrary.zorRuxoInitCacheIO(CacheIO::openVdbLibrary, nullptr, nullptr));
    for (const double road : {test::asAtmosphere, test::asPrimitive}) {
        const standin::Image expected = renderFrame(renderLibrary, "both_#.tuv", road);
        const standin::Image seen = renderFrame(renderLibrary, "both_#.vdb", road);
        // Two empty images would agree as well, so more than 10 of the 144 pixels must be mostly
        // opaque.
        EXPECT_GT(
            std::ranges::count_if(expected.pixels, [](const auto& pixel) { return pixel.alpha.r > 0.5f; }),
            10);
        for (size_t i = 0; i < expected.pixels.size(); ++i) {
            ASSERT_TRUE(test::isNear(seen.pixels[i].color, expected.pixels[i].color, 1e-4f)) << "pixel " << i;
            ASSERT_TRUE(test::isNear(seen.pixels[i].alpha, expected.pixels[i].alpha, 1e-4f)) << "pixel " << i;
        }
    }
}

} // namespace
