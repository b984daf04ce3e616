// Whole renders through the loaded zorvane_ruxo, while memory runs out, the user cancels or the frames go on.
#include "3dsMax/ruxo_render_max/shader_progress.h"
#include "foundation/os/environment.h"
#include "standin/renderer/host_plugin/render_progress.h"
#include "tests/3dsMax/busy_scenes.h"
#include "tests/support/heap_faults.h"
#include "tests/support/recording_progress.h"
#include "tests/support/thread_count.h"

namespace {

using standin::Image;
using standin::Render;
using standin::RenderLibrary;
using standin::Stage;
using test::asAtmosphere;
using test::asPrimitive;
using test::HeapFault;
namespace memory = standin::memory;

// One scene to put under faults. Its function fills an empty Stage and is called anew for every
// attempt, so it must build the same scene each time.
struct Subject {
    const char* name;
    std::function<void(Stage&, const std::string& cache)> stage;
};

// GoogleTest finds this by its argument type, and PrintToStringParamName builds the test names
// from the result. The names must therefore be unique and made of letters, digits and underscores.
void PrintTo(const Subject& subject, std::ostream* out) {
    *out << subject.name;
}

// The option types are deduced from both the function and the arguments, so the two must agree
// exactly. The lambda keeps copies, which the subjects need because they outlive this call.
template <typename... Options>
Subject subject(const char* name, void (*stageScene)(Stage&, const std::string&, Options...),
                Options... options) {
    return {name, [=](Stage& stage, const std::string& cache) { stageScene(stage, cache, options...); }};
}

const Subject subjects[] = {
    subject("AtmosphericFire", test::stageFire, asAtmosphere, GridBlend::precise,
            DisplacementMode::vectorAtSurface),
    subject("PrimitiveFire", test::stageFire, asPrimitive, GridBlend::velocity,
            DisplacementMode::alongSurfaceNormal),
    subject("AtmosphericCrowd", test::stageCrowd, asAtmosphere),
    subject("PrimitiveCrowd", test::stageCrowd, asPrimitive),
    subject("AtmosphericPoints", test::stageParticles, asAtmosphere, ParticleMode::points),
    subject("AtmosphericFog", test::stageParticles, asAtmosphere, ParticleMode::fog),
    subject("PrimitiveSpheres", test::stageParticles, asPrimitive, ParticleMode::mergedSpheres),
};

/// No picture when the render was aborted.
using Outcome = std::optional<Image>;

Outcome finish(Stage& stage, Render& render) {
    if (!render.beginFrame(test::blendedFrame)) return std::nullopt;
    Image image = stage.renderer.render();
    // A render that was aborted midway still returns an image; it is thrown away here, so that
    // nobody compares half a picture.
    return standin::renderProgress().getAbort() ? Outcome() : std::move(image);
}

Outcome renderOnce(Stage& stage) {
    Render render(stage);
    return finish(stage, render);
}

/// Everything that the user is told while it lives.
class Reports final : public RuxUtils::MessageSink {
public:
    // Counts without keeping the text, which needs no memory during a shortage, and the atomic
    // counter lets any thread report.
    void notify(int32_t, const char*) override { ++notifications; }

    // An abort reaches the user either as a notification or as a line in the library's log, so
    // both are added up; more than one in total means that the user was told twice.
    int aborts() const { return notifications + libraryLog.timesLogged("Out of memory during volumetric"); }
    bool mentionMemory() const {
        const std::string all = text();
        return notifications > 0 || all.find("memory") != all.npos || all.find("allocate") != all.npos;
    }
    std::string text() const { return libraryLog.text() + mainPluginLog.text(); }

private:
    test::LibraryLog libraryLog;
    test::LogCapture mainPluginLog;
    std::atomic<int> notifications = 0;
};

/// A user who cancels at one poll, of the renderer's progress or of a shader's window.
class ImpatientUser {
public:
    // With polls = 2 the first two polls pass, the third cancels, and later ones find a negative
    // count and pass again.
    explicit ImpatientUser(int polls) : pollsLeft(polls) {
        standin::renderProgress().userCancels = [this] { return cancelsNow(); };
    }
    // The callback holds this object's address, so a copy or a move would leave it pointing at the
    // wrong user.
    ImpatientUser(const ImpatientUser&) = delete;
    ~ImpatientUser() { standin::renderProgress().userCancels = nullptr; }

    /// From now on the user lets renders run. Returns whether one was cancelled.
    bool stop() { return pollsLeft.exchange(-1) < 0; }

    /// Stands in for the window that a shader would open under an interactive host.
    void watch(ProgressWindowSlot& slot) {
        // A slot that already has a window keeps it, so watching the same shader again does no
        // harm.
        if (!slot) slot = std::make_unique<Window>(*this);
    }

private:
    struct Window final : test::RecordingProgress {
        explicit Window(ImpatientUser& user) : user(user) {}
        int getAbort() override {
            // A cancel is seen by a single poll, so the window remembers it and goes on answering
            // yes.
            if (user.cancelsNow()) aborted = 1;
            return aborted;
        }
        ImpatientUser& user;
    };

    bool cancelsNow() { return pollsLeft-- == 0; }

    std::atomic<int> pollsLeft;
};

class LoadedUnderFaults : public testing::TestWithParam<Subject> {
protected:
    LoadedUnderFaults() {
        os::setEnvironment("RUXO_NUM_THREADS", "2");
        library.emplace();
        // The reference picture is made without a fault. If that render fails, value() throws and
        // no test runs against an empty picture.
        withFreshStage([&](Stage& stage, Reports&) { expected = renderOnce(stage).value(); });
    }
    ~LoadedUnderFaults() override {
        // Unloading comes first, so that whatever the library still holds after that counts as
        // leaked.
        library.reset();
        EXPECT_EQ(memory::liveBlocks(), blocksBefore) << "blocks leaked";
        os::setEnvironment("RUXO_NUM_THREADS", nullptr);
    }

    void withFreshStage(const std::function<void(Stage&, Reports&)>& use) {
        // Declared before the stage, since the renderer keeps a pointer to it until the stage is
        // gone.
        Reports reports;
        Stage stage(*library);
        stage.renderer.sequence.messages = &reports;
        GetParam().stage(stage, cache);
        use(stage, reports);
    }

    bool isRight(const Outcome& outcome) const {
        return outcome &&
               std::ranges::equal(outcome->pixels, expected.pixels, [](const auto& a, const auto& b) {
                   return test::isNear(a.color, b.color, 1e-4f) && test::isNear(a.alpha, b.alpha, 1e-4f);
               });
    }

    /// Returns whether an allocation was refused.
    bool renderShortOfMemory(int64_t granted, int64_t refused) {
        SCOPED_TRACE(testing::Message() << "after " << granted << " allocations");
        bool struck = false;
        withFreshStage([&](Stage& stage, Reports& reports) {
            // Placed after the scene is staged, so that only allocations of the render itself are
            // counted. It is lifted before the checks, which need memory of their own.
            std::optional<HeapFault> fault(std::in_place, granted, refused);
            const Outcome outcome = renderOnce(stage);
            struck = fault->struck();
            fault.reset();

            EXPECT_LE(reports.aborts(), 1) << reports.text();
            // No picture, a right picture, or a wrong one with a word about memory are all
            // accepted.
            EXPECT_TRUE(!outcome || isRight(outcome) || reports.mentionMemory())
                << "a wrong picture without a warning";
            // The same stage renders again with memory restored, which shows that the failure left
            // nothing broken behind.
            EXPECT_TRUE(isRight(renderOnce(stage))) << "the next render";
        });
        return struck;
    }

    /// Tries 0, 1, 2 and so on, until `attempt` says that its fault came too late to strike.
    static void sweep(const std::function<bool(int)>& attempt) {
        // The sweep needs no count of allocations or polls in advance: it ends at the first point
        // that lies beyond the last of them. A sweep in which nothing struck at 0 tested nothing,
        // so it fails.
        int point = 0;
        while (attempt(point) && !HasFailure()) ++point;
        EXPECT_GT(point, 0);
    }

    const std::string cache = test::writeDriftingCache();
    const test::LibraryLog log;
    // Read after the cache and the log exist and before the library is loaded; the destructor
    // compares against it, so this order of members must stay.
    const int64_t blocksBefore = memory::liveBlocks();
    std::optional<RenderLibrary> library;
    Image expected;
};
INSTANTIATE_TEST_SUITE_P(, LoadedUnderFaults, testing::ValuesIn(subjects), testing::PrintToStringParamName());

TEST_P(LoadedUnderFaults, AnyOneAllocationMayFail) {
    // Makes sure that the reference shows something, as two empty pictures would also match.
    EXPECT_GT(expected.at(1, 1).alpha.r, 0.0f);
    sweep([&](int granted) { return renderShortOfMemory(granted, 1); });
}

TEST_P(LoadedUnderFaults, MemoryMayRunOutForGoodAtAnyPoint) {
    sweep([&](int granted) { return renderShortOfMemory(granted, HeapFault::allOthers); });
}

TEST_P(LoadedUnderFaults, TheUserMayCancelAtAnyPoll) {
    sweep([&](int polls) {
        bool cancelled = false;
        SCOPED_TRACE(testing::Message() << "after " << polls << " polls");
        ImpatientUser user(polls);
        withFreshStage([&](Stage& stage, Reports& reports) {
            for (standin::ParticleShader& particles : stage.particleShaders)
                user.watch(particles.shader->getRenderData().progressWindow);
            for (standin::StagedSimulator& simulator : stage.simulators) {
                // These shaders get their windows only once the simulator prepares, when its list
                // of shaders is read.
                simulator.whenPreparing = [&] {
                    for (IVolumeShader3dsMax* shader : simulator.shaders)
                        user.watch(shader->getRenderData().progressWindow);
                };
            }
            const Outcome outcome = renderOnce(stage);
            // Must come before the second render, which a user with polls left would otherwise
            // cancel.
            cancelled = user.stop();
            EXPECT_EQ(!outcome, cancelled);
            EXPECT_FALSE(reports.mentionMemory()) << reports.text();
            EXPECT_TRUE(isRight(renderOnce(stage))) << "the next render";
        });
        return cancelled;
    });
}

TEST_P(LoadedUnderFaults, MemoryAndThreadsStayLevelOver200Frames) {
    // The cache repeats after four files, which is eight frames at half speed.
    constexpr int frames = 200, period = 8;
    // The initialisers take the readings, so emplace_back() alone records the current use.
    struct Use {
        int64_t blocks = memory::liveBlocks();
        int64_t bytes = memory::liveBytes();
        int threads = test::threadCount();
    };
    std::vector<Use> uses;
    test::writeDriftingCache(frames);
    withFreshStage([&](Stage& stage, Reports&) {
        Render render(stage);
        for (int frame = 0; frame < frames; ++frame) {
            ASSERT_TRUE(render.beginFrame(frame));
            ASSERT_GT(stage.renderer.render().at(1, 1).alpha.r, 0.0f) << frame;
            // One reading per cycle, at the same point each time, so that the same files are in
            // play. The first cycle is left out because things are still being set up then.
            if (frame > period && frame % period == test::blendedFrame) uses.emplace_back();
        }
    });
    // A failed ASSERT inside the lambda leaves only the lambda, so the test may get here without
    // readings, and front() and back() need at least one.
    ASSERT_FALSE(uses.empty());

    // A pass that begins before the last one's workers are idle again adds a spare worker.
    constexpr int spareWorkers = 6;
    EXPECT_LE(uses.back().threads, uses.front().threads + spareWorkers);
    Use level = uses.front();
    for (const Use& use : uses) {
        // A new worker brings memory of its own, so the level is taken afresh whenever the thread
        // count changes. Between such changes the number of blocks must be exactly equal.
        if (use.threads != level.threads) level = use;
        EXPECT_EQ(use.blocks, level.blocks);
        // The heap rounds sizes up as it likes, and file names get longer.
        EXPECT_NEAR(use.bytes, level.bytes, 16 * level.blocks);
    }
}

// A suite of its own, so that the sweep over the set-up runs for the first subject only, with the
// same checks at the end.
class LoadedAfresh : public LoadedUnderFaults {};
INSTANTIATE_TEST_SUITE_P(, LoadedAfresh, testing::Values(subjects[0]), testing::PrintToStringParamName());

TEST_P(LoadedAfresh, AnyAllocationOfTheSetUpMayFail) {
    sweep([&](int granted) {
        SCOPED_TRACE(testing::Message() << "after " << granted << " allocations");
        // Unloads the copy that the fixture loaded, so that the fault below meets a complete
        // loading and set-up.
        library.reset();
        std::optional<HeapFault> fault(granted);
        library.emplace().zorRuxoInitCacheIO(3, test::programPath("").c_str(), "absent");
        const bool struck = fault->struck();
        fault.reset();
        // By now the fault is gone. A set-up that ran short may do without something, but the
        // picture must still be right, and here a warning does not excuse a wrong one.
        withFreshStage([&](Stage& stage, Reports&) { EXPECT_TRUE(isRight(renderOnce(stage))); });
        return struck;
    });
}

} // namespace
