/*
 * Loads cache frames through CacheFrameLoader from files that a simulated writer puts in a scratch
 * folder, and checks the returned code as well as the frame then held. A fixture writes frames 0
 * to 5 and turns a frame number into a request time; the tests damage, rescale or re-date those
 * files and ask again. Fuel equals the frame number, so one cell tells which frame or blend is
 * shown. Loaders take frames from one shared list, so sharing is tested by comparing pointers.
 */
#include "cache/loader/frame_loader.h"

#include "cache/frame/frame_data.h"
#include "cache/frame/registry.h"
#include "standin/simulator/tuvo_writer.h"
#include "tests/support/grid_values.h"
#include "tests/support/heap_faults.h"
#include "tests/support/log_capture.h"
#include "tests/support/random.h"

#include <filesystem>
#include <thread>

namespace {

using namespace GridChannels;
using enum FrameLoadCode;

// Cache time units in one frame: frame 2 is time 320 and frame 2.25 is time 360.
constexpr int ticks = 160;
constexpr SmoothingSettings smoothSmoke{.smoke = {true, {}}};

/// Frame n has fuel n, and a bump of smoke and a particle that move with n.
standin::TuvoFrame simulatedFrame(int n) {
    const auto time = static_cast<float>(n);
    standin::TuvoFrame frame({5, 4, 4});
    frame.frameNumber = n;
    // Odd and even frames lie one unit apart in x, so blending neighbours has to deal with two
    // transforms.
    frame.transform.offset.x = static_cast<float>(n % 2);
    frame.addGrid(ChFuel, [&](const Vector&) { return time; });
    frame.addGrid(ChSmoke, [&](const Vector& p) { return 1 / (1 + lengthSqr(p - Vector(time / 2, 2, 1))); });
    frame.addVectorGrid(ChVelX, [&](const Vector& p) { return Vector(20 + sqr(p.y), time, 0); });
    frame.addPackedColor([&](const Vector& p) { return Color(p.x / 4, time / 30, 1); });
    frame.addSystem("Foam")
        .setVectors(ParticleChannels::position, {Vector(time), Vector(0.0f)})
        .setIds({9, 2});
    return frame;
}

/// Everything about a frame that a render would show.
std::vector<float> appearanceOf(ZorvaneFrameData* frame) {
    if (!frame) return {};
    std::vector<float> values(12);
    frame->getTransform(values.data());
    for (const int channel : {ChSmoke, ChSpeed, ChVelX, ChRed, ChFuel}) {
        const std::vector<float> cells = test::cellsOf(frame->getChannel(channel));
        values.insert(values.end(), cells.begin(), cells.end());
    }
    if (ZorvaneFramePartSys* foam = frame->getUsedParticleSystem(0)) {
        const float* positions = foam->getChannelData(ParticleChannels::position);
        values.insert(values.end(), positions, positions + 3 * foam->numParticles);
    }
    return values;
}

// Fuel is uniform, so one cell stands for the grid; -1 marks a loader that holds no frame, as no
// frame number is negative.
float fuelOf(const CacheFrameLoader& loader) {
    return loader.resultFrame ? test::cellOf(loader.resultFrame->getChannel(ChFuel), Vec3i(2)) : -1.0f;
}

/// Frames 0 to 5 on disk, in a folder of the test's own.
class FrameLoading : public testing::Test {
protected:
    FrameLoading() {
        for (int n = 0; n <= 5; ++n) write(n, simulatedFrame(n).encode());
    }
    // Loaders in a test body are destroyed before the fixture, so a frame still listed here means
    // that a reference was not given back.
    ~FrameLoading() override { EXPECT_TRUE(getFrameDataArray()->empty()); }

    // Works for a single digit only: n = 3 gives sim_03.tuv, which is what ## in the pattern
    // matches.
    std::string fileOf(int n) const { return folder + "/sim_0" + std::to_string(n) + ".tuv"; }
    void write(int n, std::string_view bytes) const { test::writeFile(fileOf(n), bytes); }
    // The request points into pattern, so it must not outlive the fixture.
    FrameRequest at(double frame) const {
        return {.cacheTime = static_cast<int32_t>(frame * ticks), .path = pattern.c_str()};
    }
    FrameRequest nearest(double frame) const {
        FrameRequest request = at(frame);
        request.exactFrameOnly = false;
        return request;
    }
    FrameRequest headerAt(double frame) const {
        FrameRequest request = at(frame);
        request.headerOnly = true;
        return request;
    }

    /// A frame that cannot be blended with its neighbours.
    void writeRescaled(int n) const {
        standin::TuvoFrame frame = simulatedFrame(n);
        frame.transform = Transform::scaling(Vector(2.0f));
        write(n, frame.encode());
    }

    // Must stay declared before pattern, which is built from it. The name of the running test
    // keeps the tests out of each other's files.
    const std::string folder =
        test::scratchPath(testing::UnitTest::GetInstance()->current_test_info()->name());
    const std::string pattern = folder + "/sim_##.tuv";
};

TEST_F(FrameLoading, LoadsOnceAndBlendsBetweenFrames) {
    const test::LogCapture log;
    CacheFrameLoader loader;
    EXPECT_EQ(loader.loadFrame(at(2)).code, loaded);
    EXPECT_TRUE(log.contains("frame loaded " + pattern + ", 320 \n"));
    EXPECT_EQ(loader.loadFrame(at(2)).code, unchanged);
    EXPECT_EQ(fuelOf(loader), 2.0f);

    const ZorvaneFrameData* second = loader.resultFrame;
    // Time 360 lies a quarter of the way from frame 2 to frame 3: 0.75 * 2 + 0.25 * 3 = 2.25.
    EXPECT_EQ(loader.loadFrame(at(2.25)).code, loaded);
    EXPECT_EQ(fuelOf(loader), 2.25f);
    EXPECT_EQ(loader.sourceFrame, second) << "the held frame is not read again";
    EXPECT_EQ(loader.loadFrame(at(2.25)).code, unchanged);

    // The fade mixes frame 1 with frame 5: 0.25 * 1 + 0.75 * 5 = 4.
    loader.fadeFraction = 0.75f;
    loader.fadeFrame = 5;
    EXPECT_EQ(loader.loadFrame(at(1)).code, loaded);
    EXPECT_EQ(fuelOf(loader), 4.0f);
}

TEST_F(FrameLoading, OtherTimesKeepTheFrameOnlyWhenTheyComeDownToItsFile) {
    CacheFrameLoader loader;
    // Frame 5 is the last on disk, so later times come down to it unless the exact frame is
    // demanded.
    EXPECT_EQ(loader.loadFrame(nearest(9)).code, loaded);
    EXPECT_EQ(fuelOf(loader), 5.0f);
    // Nothing is read, yet the loader takes over the new time: 7.5 * 160 = 1200.
    EXPECT_EQ(loader.loadFrame(nearest(7.5)).code, unchanged);
    EXPECT_EQ(loader.currentTime, 1200);
    EXPECT_EQ(loader.loadFrame(at(9)).code, nothingLoaded);

    loader.loadFrame(nearest(3));
    EXPECT_EQ(loader.loadFrame(nearest(3.5)).code, loaded);
    EXPECT_EQ(fuelOf(loader), 3.5f);

    // A path without # names one file whatever the time, so a new time alone causes no reload.
    const std::string single = fileOf(4);
    EXPECT_EQ(loader.loadFrame({.path = single.c_str()}).code, loaded);
    EXPECT_EQ(loader.loadFrame({.cacheTime = 999, .path = single.c_str()}).code, unchanged);
}

TEST_F(FrameLoading, AnEmptyPathGivesAFrameWithoutChannels) {
    CacheFrameLoader loader;
    ASSERT_EQ(loader.loadFrame({.path = nullptr, .size = {4, 6, 8}}).code, loaded);
    EXPECT_EQ(loader.resultFrame->resolution, Vec3i(4, 6, 8));
    EXPECT_TRUE(loader.resultFrame->axesSwapped);
    EXPECT_EQ(loader.loadFrame({.path = "", .size = {4, 6, 8}}).code, unchanged);
    EXPECT_EQ(loader.loadFrame({.mappingText = "2,a;"}).code, nothingLoaded);
}

TEST_F(FrameLoading, RemembersADamagedFileButNotAMissingOne) {
    CacheFrameLoader loader;
    EXPECT_EQ(loader.loadFrame(at(6)).code, nothingLoaded);
    write(6, simulatedFrame(6).encode());
    EXPECT_EQ(loader.loadFrame(at(6)).code, loaded);

    // Cutting the files at 200 bytes removes their end, which is reported as a missing footer.
    for (const int n : {2, 3}) write(n, simulatedFrame(n).encode().substr(0, 200));
    EXPECT_EQ(loader.loadFrame(at(2)).code, damagedFile);
    EXPECT_EQ(loader.lastErrorCode, ReadResult::noFooter);
    // The same request answers unchanged although no frame is held, so that code does not promise
    // a result frame.
    EXPECT_EQ(loader.loadFrame(at(2)).code, unchanged);
    EXPECT_EQ(loader.resultFrame, nullptr);
    EXPECT_EQ(loader.loadFrame(at(2.5)).code, damagedFile);
    EXPECT_EQ(loader.loadFrame(at(7.5)).code, nothingLoaded);

    // Frame 3 is damaged and frame 4 is whole, so 4 is shown unblended; a blend would have given
    // 3.5.
    EXPECT_EQ(loader.loadFrame(at(3.5)).code, loaded);
    EXPECT_EQ(fuelOf(loader), 4.0f) << "the one frame that could be read";
    EXPECT_EQ(loader.lastErrorCode, ReadResult::ok);
}

TEST_F(FrameLoading, LoadersShareAFrameOnlyWhileItIsTheSame) {
    CacheFrameLoader first, second;
    // Releasing first makes second look its frame up anew, so equal pointers mean that it was
    // handed the frame that first holds.
    const auto shares = [&](const FrameRequest& request) {
        second.releaseFrames();
        EXPECT_EQ(second.loadFrame(request).code, loaded);
        return second.resultFrame == first.resultFrame;
    };
    // Sharing goes one way: a full frame serves a header request, but a header-only frame cannot
    // serve a full one.
    first.loadFrame(headerAt(1));
    EXPECT_TRUE(shares(headerAt(1)));
    EXPECT_FALSE(shares(at(1)));
    EXPECT_EQ(first.loadFrame(at(1)).code, loaded);
    EXPECT_TRUE(shares(headerAt(1)));
    EXPECT_TRUE(shares(at(1)));
    EXPECT_EQ(first.resultFrame->refCount, 2);

    // The mapping, the smoothing and the file's modification time all take part in the match.
    // Changing one of them ends the sharing, and undoing the smoothing brings it back.
    FrameRequest remapped = at(1);
    remapped.mappingText = "2,Fuel_zor;";
    EXPECT_FALSE(shares(remapped));
    EXPECT_TRUE(first.setSmoothing(smoothSmoke, {}, ticks));
    EXPECT_FALSE(shares(at(1)));
    EXPECT_TRUE(first.setSmoothing({}, {}, ticks));
    EXPECT_TRUE(shares(at(1)));

    std::filesystem::last_write_time(fileOf(1),
                                     std::filesystem::last_write_time(fileOf(1)) + std::chrono::hours(1));
    EXPECT_FALSE(shares(at(1)));
}

TEST_F(FrameLoading, AFrameIsMadePrivateWithoutReadingItAgainWhenNobodySharesIt) {
    CacheFrameLoader first, second;
    EXPECT_FALSE(first.makeResultPrivate());
    first.loadFrame(at(1));
    second.loadFrame(at(1));
    const ZorvaneFrameData* shared = first.resultFrame;
    // second still refers to the shared frame, so first needs a separate one with equal content.
    ASSERT_TRUE(first.makeResultPrivate());
    EXPECT_NE(first.resultFrame, shared);
    EXPECT_EQ(appearanceOf(first.resultFrame), appearanceOf(second.resultFrame));
    // second is now the sole holder, so its frame becomes private in place and keeps its address.
    ASSERT_TRUE(second.makeResultPrivate());
    EXPECT_EQ(second.resultFrame, shared);
}

TEST_F(FrameLoading, SmoothingReloadsOnAChangeAndTouchesOnlyItsChannels) {
    CacheFrameLoader plain, loader;
    // The settings are kept even though the call returns false: the load of frame 2 below gives
    // smoothed smoke.
    EXPECT_FALSE(loader.setSmoothing(smoothSmoke, {}, ticks)) << "no frame is held";
    plain.loadFrame(at(2));
    loader.loadFrame(at(2));
    const auto differs = [&](int channel) {
        return test::cellsOf(loader.resultFrame->getChannel(channel)) !=
               test::cellsOf(plain.resultFrame->getChannel(channel));
    };
    EXPECT_TRUE(differs(ChSmoke));
    EXPECT_FALSE(differs(ChVelX));
    EXPECT_FALSE(loader.setSmoothing(smoothSmoke, {}, ticks));
    // Numbers of a switched-off channel do not count as a change, so no reload follows.
    EXPECT_FALSE(loader.setSmoothing({.smoke = {true, {}}, .fuel = {false, {1, 2, 3}}}, {}, ticks));

    // Smoke here never exceeds 1 and a threshold of 9 leaves it as it was, while the uvw settings
    // reach the blue channel. The call itself reloads the frame, which is why the load after it
    // answers unchanged.
    EXPECT_TRUE(
        loader.setSmoothing({.smoke = {true, {.threshold = 9}}, .uvw = {true, {.noise = 1}}}, {}, ticks));
    EXPECT_FALSE(differs(ChSmoke));
    EXPECT_TRUE(differs(ChBlue));
    EXPECT_EQ(loader.loadFrame(at(2)).code, unchanged);
}

TEST_F(FrameLoading, AFailedBlendShowsTheEarlierFrameSmoothedInPrivate) {
    writeRescaled(3);
    const test::LogCapture log;
    CacheFrameLoader plain, smoothed, loader;
    smoothed.setSmoothing(smoothSmoke, {}, ticks);
    smoothed.loadFrame(at(2));
    plain.loadFrame(at(2));
    const std::vector<float> unsmoothed = appearanceOf(plain.resultFrame);

    EXPECT_EQ(loader.loadFrame(at(2.5)).code, blendFailed);
    EXPECT_TRUE(log.contains("[ERROR] Frame Blending failed, will use just one of the caches: Blending "
                             "frames with different scale\n"));
    // The fallback is the same frame 2 that plain holds, so smoothing it in place would change
    // what plain shows.
    EXPECT_EQ(loader.resultFrame, plain.resultFrame);
    EXPECT_TRUE(loader.setSmoothing(smoothSmoke, {}, ticks));
    EXPECT_EQ(appearanceOf(loader.resultFrame), appearanceOf(smoothed.resultFrame));
    EXPECT_EQ(appearanceOf(plain.resultFrame), unsmoothed);
    // One frame each for plain, smoothed and loader; frame 3 of the failed blend is no longer
    // listed.
    EXPECT_EQ(getFrameDataArray()->count(), 3);
}

TEST_F(FrameLoading, RemappedChannelsAreBlended) {
    CacheFrameLoader loader;
    FrameRequest request = at(2.5);
    request.mappingText = "1,Fuel_zor;";
    ASSERT_EQ(loader.loadFrame(request).code, loaded);
    EXPECT_EQ(loader.resultFrame->channelMask, bit(ChT));
    EXPECT_EQ(test::cellOf(loader.resultFrame->getChannel(ChT), Vec3i(2)), 2.5f);
}

TEST_F(FrameLoading, MatchesAreKeptForAPairOfFrames) {
    CacheFrameLoader loader;
    const auto requestsFor = [&](double frame) {
        FrameRequest request = at(frame);
        request.blendMode.grids = GridBlend::velocity;
        return test::countAllocations([&] { loader.loadFrame(request); });
    };
    // Brings in frames 2 and 3 beforehand, so that the counts below compare blending and not file
    // reading.
    loader.loadFrame(at(2.1));
    const int64_t searching = requestsFor(2.3);
    // Fuel, smoke, three velocity and three colour components. A second blend of the same pair
    // saves one allocation for each.
    constexpr int channels = 8;
    EXPECT_EQ(requestsFor(2.5), searching - channels);
    loader.loadFrame(at(2));
    EXPECT_EQ(loader.blendSources[ChSmoke], nullptr);
}

/// What a simulator node asks of its loader for one render.
struct RenderSettings {
    FrameRequest request;
    SmoothingSettings smoothing;
    float fade;
    bool swapsAxes;

    // Smoothing and fade are set before the load so that it takes them in. Swapping axes changes
    // the frame in place, so it needs a private frame; otherwise other holders would see their
    // axes turn too.
    void applyTo(CacheFrameLoader& loader) const {
        loader.setSmoothing(smoothing, request.blendMode, ticks);
        loader.fadeFraction = fade;
        loader.fadeFrame = 4;
        loader.loadFrame(request);
        if (loader.resultFrame && loader.resultFrame->axesSwapped != swapsAxes && loader.makeResultPrivate())
            loader.resultFrame->swapYZAxes(swapsAxes ? ZorvaneFrameData::zRow : ZorvaneFrameData::yRow);
    }
};

TEST_F(FrameLoading, ConcurrentLoadersShowWhatAFreshOneWouldWhateverCameBefore) {
    writeRescaled(3);
    write(1, "damaged");
    test::Random random;
    std::vector<RenderSettings> renders;
    std::vector<std::vector<float>> expected;
    for (int quarter = 0; renders.size() < 100;) {
        // Counts quarter frames from 0 to 20, so times 0 to 5. Two steps in three advance by one;
        // the others jump by 1 to 20 and wrap round, as 18 + 5 = 23 becomes 2.
        quarter = (quarter + (random.below(3) ? 1 : 1 + random.below(20))) % 21;
        FrameRequest request = random.below(2) ? at(quarter / 4.0) : nearest(quarter / 4.0);
        request.blendMode = BlendMode::fromParameter(random.below(3) + 256 * random.below(2));
        const SmoothingSettings smoothing{.smoke = {random.below(3) == 0, {}},
                                          .velocity = {random.below(4) == 0, {}}};
        renders.push_back({request, smoothing, random.below(6) ? -1.0f : 0.5f, random.below(3) == 0});
        // A loader with no past gives the reference, worked out before the second thread starts.
        CacheFrameLoader fresh;
        renders.back().applyTo(fresh);
        expected.push_back(appearanceOf(fresh.resultFrame));
    }

    const auto render = [&] {
        CacheFrameLoader loader;
        for (size_t i = 0; i < renders.size(); ++i) {
            // Asking for the header first leaves a header-only state behind, which must not show
            // in the full render that follows.
            if (i % 5 == 0) {
                RenderSettings look = renders[i];
                look.request.headerOnly = true;
                look.applyTo(loader);
            }
            renders[i].applyTo(loader);
            ASSERT_EQ(appearanceOf(loader.resultFrame), expected[i]) << i;
        }
    };
    // Both threads walk the same list, so their loaders compete for the same shared frames. The
    // join must come before renders and expected go out of scope.
    std::thread other(render);
    render();
    other.join();
}

TEST_F(FrameLoading, NoFailedAllocationLeaksAFrame) {
    // Tiny frames with velocity alone keep the number of allocations to fail small.
    for (const int n : {2, 3}) {
        standin::TuvoFrame small(Vec3i(3));
        small.addVectorGrid(ChVelX, [](const Vector& p) { return p; });
        write(n, small.encode());
    }
    test::failEachAllocation([&](const test::HeapFault& fault) {
        // other holds frame 2 as well, so making the result private has to allocate a copy.
        CacheFrameLoader loader, other;
        other.loadFrame(at(2));
        loader.loadFrame(at(2));
        loader.makeResultPrivate();
        loader.setSmoothing({.velocity = {true, {}}}, {}, ticks);
        FrameRequest request = at(2.5);
        request.blendMode.grids = GridBlend::velocity;
        const FrameLoadCode code = loader.loadFrame(request).code;
        // Any code but loaded needs a fault that really struck. Even then the code and the held
        // frame must agree: no frame goes with nothingLoaded and with no other code.
        EXPECT_TRUE(code == loaded || fault.struck());
        EXPECT_EQ(loader.resultFrame == nullptr, code == nothingLoaded);
    });
}

} // namespace
