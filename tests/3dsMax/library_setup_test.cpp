/*
 * Checks the start and end of what the plugin shares across the process, namely the worker
 * threads, the progress helper, the log file and the notices of changed nodes, and how an abort
 * travels to the user. Set-ups are counted, so each one needs its release and only the last
 * release takes things down. The fixture already holds one set-up; tests that need to start from
 * nothing release it first and set up again before they end, to keep the count even for the
 * fixture.
 */
#include "3dsMax/ruxo_render_max/mesh_tree/mesh_tree_max.h"
#include "3dsMax/ruxo_render_max/render_progress.h"
#include "foundation/zorutils/parallel.h"
#include "foundation/zorutils/temp_folder.h"
#include "standin/host/shapes.h"
#include "tests/3dsMax/binding_fixture.h"
#include "tests/support/heap_faults.h"
#include "tests/support/rendezvous.h"

#include <thread>

namespace {

using LibrarySetup = test::BindingFixture;
using standin::renderProgress;
using ZORUtils::ZorParallel;

TEST_F(LibrarySetup, KeepsWhatItStartedUntilTheLastRelease) {
    TriObject& object = scene.make<TriObject>();
    standin::makeBox(object.mesh, {Vector(0.0f), Vector(1.0f)});
    standin::Node& cutter = scene.addNode(u"Cutter", &object);
    MeshTreeMax& tree = *MeshTreeMax::getOrCreate(&cutter, true);
    // Uses up the tree's first update, so that a later true can come only from the notice.
    tree.Update(0);
    // Tells whether node notices still reach the tree: one is sent, and Update reports whether it
    // found a change.
    const auto seesNodeChange = [&] {
        broadcastNotification(Notification::nodeChanged, static_cast<ReferenceTarget*>(&cutter));
        return tree.Update(0);
    };

    RenderProgressHelper* helper = getRuxoProgressHelper();
    zorRuxoInitRuxoSpecificGlobals();
    EXPECT_EQ(getRuxoProgressHelper(), helper);
    zorRuxoReleaseRuxoSpecificGlobals();
    // A release that ended both set-ups would have deleted the thread manager that ZorParallel still holds,
    // along with the helper; so the helper is looked at before any job runs.
    ASSERT_EQ(getRuxoProgressHelper(), helper) << "one release ended both set-ups";
    EXPECT_TRUE(seesNodeChange());
    std::atomic<int> jobs = 0;
    ZORUtils::parallelFor("count", 4, 4, nullptr, [&](ZORUtils::Job&) { ++jobs; });
    EXPECT_EQ(jobs, 4);
    abortOnce();
    EXPECT_TRUE(renderProgress().getAbort()) << "the abort did not reach the renderer";

    zorRuxoReleaseRuxoSpecificGlobals();
    EXPECT_EQ(ZorParallel::getThreadManager(), nullptr);
    EXPECT_EQ(getRuxoProgressHelper(), nullptr);
    EXPECT_FALSE(seesNodeChange());
    zorRuxoInitRuxoSpecificGlobals();
    EXPECT_NE(ZorParallel::getThreadManager(), nullptr);
}

TEST_F(LibrarySetup, AppendsToTheSimulatorsLog) {
    ZorString folder;
    const std::string path = getTempFolder(folder).ptr() + std::string("Zorvane 3ds Max 2019.log");
    // This text must survive, which it would not if the log were opened for overwriting.
    test::writeFile(path, "earlier\n");
    zorRuxoInitRuxoSpecificGlobals();
    logMessage("later\n");
    zorRuxoReleaseRuxoSpecificGlobals();
    EXPECT_EQ(test::readTextFile(path), "earlier\nlater\n");
}

TEST_F(LibrarySetup, WorksWhicheverAllocationFails) {
    ZorString folder;
    const std::string simulatorsLog = getTempFolder(folder).ptr() + std::string("Zorvane 3ds Max 2019.log");
    // Gives back the fixture's set-up, so that each round below begins with none and its single
    // release ends everything.
    zorRuxoReleaseRuxoSpecificGlobals();
    test::failEachAllocation([&](const test::HeapFault&) {
        // Only the first abort gets through, so the mark of the previous round has to be wiped.
        library.globals.abortOnceWord = 0;
        setLogFilePath("");
        zorRuxoInitRuxoSpecificGlobals();
        // A path that could not be composed whole would put the log elsewhere, such as the drive's root.
        const std::string logPath = setLogFilePath(nullptr);
        EXPECT_TRUE(logPath.empty() || logPath == simulatorsLog) << logPath;
        abortOnce();
        // An abort travels through the helper. If its allocation was the one refused, the abort
        // must be dropped quietly and not crash.
        EXPECT_EQ(isRenderAborted(), getRuxoProgressHelper() != nullptr);
        zorRuxoReleaseRuxoSpecificGlobals();
    });
    zorRuxoInitRuxoSpecificGlobals();
}

// Whether a thread manager exists says nothing about the number of set-ups: here there is none,
// and still it takes two releases to remove the helper.
TEST_F(LibrarySetup, KeepsWhatItStartedUntilTheLastReleaseAlsoWithoutWorkers) {
    zorRuxoReleaseRuxoSpecificGlobals();
    // Both set-ups fail to make the thread manager, but the progress helper is made.
    for (int setUp = 0; setUp < 2; ++setUp) {
        const test::HeapFault managerRefused(0);
        zorRuxoInitRuxoSpecificGlobals();
    }
    ASSERT_EQ(ZorParallel::getThreadManager(), nullptr);
    RenderProgressHelper* helper = getRuxoProgressHelper();
    ASSERT_NE(helper, nullptr);

    zorRuxoReleaseRuxoSpecificGlobals();
    EXPECT_EQ(getRuxoProgressHelper(), helper) << "one release ended both set-ups";
    zorRuxoReleaseRuxoSpecificGlobals();
    EXPECT_EQ(getRuxoProgressHelper(), nullptr);
    zorRuxoInitRuxoSpecificGlobals();
    EXPECT_NE(ZorParallel::getThreadManager(), nullptr);
}

TEST_F(LibrarySetup, OnlyTheFirstOfManyAbortsIsReported) {
    constexpr int threadCount = 16;
    // Lets all sixteen threads go at once, so that they compete for the first abort.
    test::Rendezvous start(threadCount);
    {
        // Leaving this scope joins the threads, so the messages are read after the last abort.
        std::vector<std::jthread> threads;
        for (int i = 0; i < threadCount; ++i) {
            threads.emplace_back([&] {
                start.arriveAndWait();
                // Text with format marks must arrive unchanged; taken as a format it would read
                // arguments that were not passed.
                abortOnce("%s%n");
            });
        }
    }
    const auto messages = renderProgress().takeMessages();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].text, "%s%n");
    EXPECT_EQ(messages[0].level, RuxUtils::MessageLevel::error);
    EXPECT_TRUE(isRenderAborted());

    // Clearing the renderer's flag does not reopen the way for aborts: the next one is swallowed
    // and leaves no trace in the log.
    renderProgress().setAbort(0);
    abortOutOfMemory();
    EXPECT_FALSE(isRenderAborted());
    EXPECT_EQ(log.text(), "");
}

TEST_F(LibrarySetup, AnAbortOnTheUserInterfaceThreadIsAMessageBox) {
    // Called on the test's own thread, unlike the aborts above, so the text goes to the log as a
    // box and not to the renderer's messages.
    abortOutOfMemory();
    EXPECT_TRUE(log.contains("[ERROR] Out of memory during volumetric rendering initialization.\n"));
    EXPECT_TRUE(renderProgress().takeMessages().empty());
    EXPECT_TRUE(isRenderAborted());

    standin::WithParams<HostRenderer> otherRenderer({1, 2});
    // The abort is still set, but it counts only while the renderer it belongs to is the scene's
    // current one.
    scene.renderer = &otherRenderer;
    EXPECT_FALSE(isRenderAborted());
}

} // namespace
