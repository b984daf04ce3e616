// What all the preparation passes have in common.
#include "tests/support/fires.h"
#include "tests/support/grid_values.h"
#include "tests/support/heap_faults.h"
#include "tests/support/held_grids.h"
#include "tests/support/log_capture.h"
#include "tests/support/recording_progress.h"
#include "tests/support/thread_pool.h"
#include "volume/passes/transparent_cells.h"

#include <thread>

namespace {

/// A frame that gives every pass something to do.
class Frame : public test::Volume {
public:
    explicit Frame(const Vec3i& size = {14, 13, 12}) : test::Volume(size) { load(size); }

    // Channels are released before the grid is resized, which lets one object take a second frame
    // of another size, as ASecondFrameEqualsAFreshOne does.
    void load(const Vec3i& size) {
        releaseChannels();
        setGridSize(size);
        test::lightBonfire(*this);
        params.frameSeconds = params.shutterLength = 1.0f;
        velocity = [](const Vector& p) { return Vector(p.y / 4, 1, 0); };
    }

    // Replaces the whole map table, so the given level is the only map the pass finds. The sine
    // makes the displacement vary along x.
    bool displace(DisplacementMode mode, TextureMap level) {
        params.displ2d = mode;
        maps = {{level, [](const Vector& p) { return Color(std::sin(p.x)); }}};
        return calcDisplacementLevels(false);
    }

    ZorArray<FireLightProps> lights;
};

using Numbers = std::vector<float>;

/// For an array of records that hold nothing but floats.
template <typename Array>
Numbers numbersOf(const Array& array) {
    // Going through bytes avoids reading the records through a foreign float pointer. Padding or a
    // non-float member would end up in the numbers as garbage, and a NaN would make two equal
    // products compare unequal.
    const auto bytes = std::as_bytes(std::span(array));
    Numbers numbers(bytes.size() / sizeof(float));
    std::ranges::copy(bytes, std::as_writable_bytes(std::span(numbers)).begin());
    return numbers;
}

struct Pass {
    const char* name;
    /// True when it was stopped.
    bool (*run)(Frame&);
    /// Empty when the pass has left nothing.
    Numbers (*product)(const Frame&);
    // When false, the pass must finish even if the very first query would ask for a stop.
    bool canBeStopped = true;
};

// GoogleTest finds this by argument lookup, and PrintToStringParamName turns the output into the
// test's name, so names must be unique and made of letters, digits or underscores.
void PrintTo(const Pass& pass, std::ostream* out) {
    *out << pass.name;
}

Numbers displacementFields(const Frame& frame) {
    // The flag and the array must agree after a stop or a shortage of memory as well as after a
    // full run.
    EXPECT_EQ(frame.flags.has(ShaderFlag::displacement), !frame.displacementOffsets.empty());
    return numbersOf(frame.displacementOffsets);
}

Numbers bakedSmoke(const Frame& frame) {
    // Only baking fills the diffuse slot.
    if (!frame.channels[ChannelSlot::diffuse].present) return {};
    return test::cellsOf(frame.channels[ChannelSlot::opacity]);
}

// Captureless lambdas convert to the plain function pointers of Pass. A run has to return true for
// a stop alone, which is why the transparency map's result is compared with stopped.
const Pass passes[] = {
    {"SelfIllumination", [](Frame& f) { return f.calcSelfIllumMap(2.0f, 1.0f, 1); },
     [](const Frame& f) { return numbersOf(test::cellsOf(f.selfIllumMap)); }},
    {"AdditionalLights", [](Frame& f) { return f.createAdditionalLights(0, f.lights, 1); },
     [](const Frame& f) { return numbersOf(f.lights); }},
    {"MotionBlur", [](Frame& f) { return f.prepareMotionBlur(1); },
     [](const Frame& f) { return numbersOf(test::cellsOf(f.motionBlurVelocity)); }},
    {"TransparencyMap", [](Frame& f) { return markTransparentCells(f, 2) == TransparencyMapResult::stopped; },
     [](const Frame& f) { return Numbers(f.transparencyMap.bits.begin(), f.transparencyMap.bits.end()); }},
    {"SurfaceFields",
     [](Frame& f) { return f.displace(DisplacementMode::alongSurfaceNormal, TextureMap::fineDisplacement); },
     displacementFields},
    {"VectorFields",
     [](Frame& f) { return f.displace(DisplacementMode::vectorAtSurface, TextureMap::fineDisplacement); },
     displacementFields, false},
    {"Baking",
     [](Frame& f) { return f.displace(DisplacementMode::alongGradient, TextureMap::coarseDisplacement); },
     bakedSmoke, false},
};

class Preparation : public testing::TestWithParam<Pass> {
protected:
    // The named parameter is an lvalue, so this calls the overload below and not itself.
    static Numbers productOf(Frame&& frame) { return productOf(frame); }
    static Numbers productOf(Frame& frame) {
        EXPECT_FALSE(GetParam().run(frame));
        return GetParam().product(frame);
    }
};

/// Asks for a stop from its given query on.
class LateAbort : public test::RecordingProgress {
public:
    explicit LateAbort(int64_t queries) : queriesLeft(queries) {}
    // With 2 queries left the answers are no, no, yes, and the third leaves -1. The counter is
    // therefore negative only once a stop has been asked for. It is atomic because jobs may query
    // it at the same time.
    int getAbort() override { return queriesLeft-- <= 0; }

    std::atomic<int64_t> queriesLeft;
};

TEST_P(Preparation, AStopAtAnyPointLeavesNothingAndEndsTheProgress) {
    const test::ThreadPool pool;
    int stops = 0;
    // Steps by one up to 8, then by about an eighth (8, 10, 12, 14, 16, 19), so early stops are
    // tried one by one and long passes still end after few rounds. The round that runs to its end
    // leaves the loop.
    for (int64_t queries = 0;; queries += 1 + queries / 8, ++stops) {
        LateAbort progress(queries);
        Frame frame(Vec3i(8));
        frame.progressCallback = &progress;
        frame.updatesBeforeStop = queries;
        const bool stopped = GetParam().run(frame);
        // Holds in both directions: a stop that was asked for must be reported, and none may be
        // reported otherwise. At queries = 0 a pass that cannot be stopped must not call getAbort
        // at all, since one call would make the counter negative.
        EXPECT_EQ(stopped, progress.queriesLeft < 0 || frame.updatesBeforeStop < 0);
        EXPECT_EQ(GetParam().product(frame).empty(), stopped);
        EXPECT_EQ(frame.progressEnds, frame.progressTexts.empty() ? 0 : 1);
        if (!stopped) break;
    }
    EXPECT_EQ(stops > 0, GetParam().canBeStopped);
}

TEST_P(Preparation, AShortageOfMemoryGivesAWarningAndNoResult) {
    const test::LogCapture log;
    // Made before any fault is set, as the reference for rounds in which the pass succeeds.
    const Numbers whole = productOf(Frame());
    ASSERT_FALSE(whole.empty());
    // Each round lets the fault come one allocation later, until it no longer strikes.
    for (int64_t granted = 0; !HasFailure(); ++granted) {
        const int64_t blocksBefore = standin::memory::liveBlocks();
        {
            // The frame dies with this scope, before the live blocks are counted. The frame is
            // built and the log's length taken ahead of the fault, so the shortage falls on the
            // pass and the search sees this round's messages only.
            Frame frame;
            const size_t logged = log.text().size();
            const test::HeapFault fault(granted);
            const Numbers product = productOf(frame);
            const bool warned = log.text().find("[WARNING] Not enough memory", logged) != std::string::npos;
            // A failed allocation without a warning is accepted only if the result is still
            // complete.
            EXPECT_TRUE(warned ? product.empty() : product == whole) << "allocation " << granted;
            EXPECT_EQ(frame.progressEnds, frame.progressTexts.empty() ? 0 : 1);
            if (!fault.struck()) break;
        }
        EXPECT_EQ(standin::memory::liveBlocks(), blocksBefore);
    }
}

TEST_P(Preparation, ASecondFrameEqualsAFreshOne) {
    const test::ThreadPool pool;
    Frame used(Vec3i(8));
    // Fills the frame with results for an 8-cell cube, so that anything surviving load() would
    // show in the comparison.
    for (const Pass& pass : passes) pass.run(used);
    used.load({14, 13, 12});
    EXPECT_TRUE(productOf(used) == productOf(Frame()));

    used.releaseChannels();
    // The product of the larger grid must go too, although there is nothing to compute in its
    // place.
    used.setGridSize({0, 4, 4});
    EXPECT_TRUE(productOf(used).empty()) << "a grid without cells";
}

TEST_P(Preparation, LibraryHeldGridsGiveTheSameResult) {
    const test::ThreadPool pool;
    // Declared before the frame, so it outlives the channels that the frame takes from it.
    const test::HeldGrids library;
    Frame held;
    for (GridChannelProxy<float>& channel : held.channels) {
        if (channel.present) channel = library.copyOf(channel);
    }
    // The library adds up a sample's cells in an order of its own.
    const auto isClose = [](float a, float b) { return std::abs(a - b) < 1e-6f; };
    EXPECT_TRUE(std::ranges::equal(productOf(held), productOf(Frame()), isClose));
}

TEST_P(Preparation, TwoShadersCanBePreparedAtOnce) {
    const test::ThreadPool pool;
    const Numbers alone = productOf(Frame());
    // The named jthread works alongside the next line and joins at the end of the scope. A
    // temporary would join at once, and the two frames would run one after the other.
    const std::jthread other([&] { productOf(Frame({9, 20, 9})); });
    EXPECT_TRUE(productOf(Frame()) == alone);
}

INSTANTIATE_TEST_SUITE_P(Passes, Preparation, testing::ValuesIn(passes), testing::PrintToStringParamName());

TEST(SelfIllumination, OneJobWithoutMemoryEndsTheOthers) {
    const test::ThreadPool pool;
    Frame frame(Vec3i(10));
    for (int64_t granted = 0;; ++granted) {
        const test::HeapFault fault(granted);
        EXPECT_FALSE(frame.calcSelfIllumMap(1.0f, 1.0f, 3));
        // A map is either absent or lit at cell (6, 6, 6). One left dark there by a job that gave
        // up fails.
        EXPECT_TRUE(!frame.selfIllumMap.present || test::cellOf(frame.selfIllumMap, Vec3i(6)).r > 0.0f);
        if (!fault.struck()) break;
    }
    EXPECT_TRUE(frame.selfIllumMap.present);
}

} // namespace
