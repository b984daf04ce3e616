/*
 * Exercises the list that owns cache frames by reference count, and the making of empty frames
 * that are registered in it. Registering takes a reference and releasing gives one back; a frame
 * is deleted with its last reference or, failing that, with the list. Live heap blocks and the
 * captured log show what was freed.
 */
#include "cache/frame/registry.h"

#include "cache/loader/empty_frame.h"
#include "tests/support/heap_faults.h"
#include "tests/support/log_capture.h"
#include "tests/support/near.h"

#include <vector>

namespace {

/// The list of a main plug-in, handed in while it lives.
struct GivenList : FrameDataArray {
    GivenList() { setFrameDataArray(this); }
    // Runs before the base destructor, so the list is no longer in use when its remaining frames
    // are deleted.
    ~GivenList() override { setFrameDataArray(nullptr); }

    std::vector<ZorvaneFrameData*> frames() const { return {begin(), end()}; }
};

ZorvaneFrameData* addFrame(int frameNumber = 0) {
    auto* frame = new ZorvaneFrameData;
    frame->frameNumber = frameNumber;
    frame->path = "f.tuv";
    return registerFrameData(frame);
}

TEST(FrameRegistry, DeletesAFrameWithItsLastReference) {
    // Created before the blocks are counted, since it outlives the final check.
    ZorvaneFrameData unlisted;
    const int64_t blocksBefore = standin::memory::liveBlocks();
    const test::LogCapture log;
    GivenList list;
    ZorvaneFrameData *first = addFrame(), *second = addFrame(), *third = addFrame();
    // Registering a listed frame again adds a reference and no second entry, so first now needs
    // two releases.
    EXPECT_EQ(registerFrameData(first), first);
    releaseFrameData(&unlisted);
    releaseFrameData(first);
    EXPECT_EQ(list.frames(), (std::vector{first, second, third}));

    char address[16];
    std::snprintf(address, sizeof address, "%08X", static_cast<unsigned>(reinterpret_cast<uintptr_t>(first)));
    for (const auto& [change, count] : {std::pair{"=1 ", " 1"}, {"++ ", " 2"}, {"-- ", " 1"}})
        EXPECT_TRUE(log.contains(std::string("ZorvaneFrameData refCount") + change + address + count +
                                 ", I:0, f.tuv\n"));

    releaseFrameData(first);
    // The last entry moves into the gap, so the order of the list changes on removal.
    EXPECT_EQ(list.frames(), (std::vector{third, second}));
    releaseFrameData(second);
    releaseFrameData(third);
    EXPECT_EQ(standin::memory::liveBlocks(), blocksBefore);
}

TEST(FrameRegistry, AListThatCannotGrowKeepsItsFramesAndItsOwnerDeletesThem) {
    const int64_t blocksBefore = standin::memory::liveBlocks();
    const test::LogCapture log;
    {
        GivenList list;
        // Fills the list to its capacity, so that the next frame forces it to grow, which the
        // fault then prevents.
        do addFrame(list.count());
        while (list.count() < list.capacity());
        const std::vector<ZorvaneFrameData*> listed = list.frames();
        ZorvaneFrameData extra;
        const test::HeapFault fault(0);
        EXPECT_EQ(registerFrameData(&extra), nullptr);
        EXPECT_EQ(list.frames(), listed);
    }
    // Leftover frames are deleted from the last to the first.
    EXPECT_TRUE(log.text().ends_with("[WARNING] Zorvane cache file not released 1 ref:1\n"
                                     "[WARNING] Zorvane cache file not released 0 ref:1\n"));
    EXPECT_EQ(standin::memory::liveBlocks(), blocksBefore);
}

TEST(EmptyFrame, IsCentredAndReplacesTheFrameBefore) {
    GivenList list;
    ZorvaneFrameData* frame = nullptr;
    ASSERT_TRUE(makeEmptyFrame(frame, {10.4f, 10.5f, 3.0f}, 0.5f, false));
    // Sizes are rounded to whole cells: 10.4 gives 10 and 10.5 gives 11.
    EXPECT_EQ(frame->resolution, Vec3i(10, 11, 3));
    EXPECT_EQ(frame->transform.transformPoint(Vector(1.0f)), Vector(7, 7, 2));
    EXPECT_TRUE(frame->flags.has(FrameFlag::isPrivate));

    ASSERT_TRUE(makeEmptyFrame(frame, {10.4f, 10.5f, 3.0f}, 0.5f, true));
    EXPECT_EQ(frame->transform.transformPoint(Vector(1.0f)), Vector(15, 16, 4.5f));
    EXPECT_EQ(list.frames(), std::vector{frame});

    EXPECT_FALSE(makeEmptyFrame(frame, Vector(3.0f), 0.0005f, false));
    // 0.4 rounds to no cells; two negative sides would multiply to a positive count; 1e20 exceeds
    // an int; 2e9 fits one, but the product of three such sides does not.
    for (const Vector& size : {Vector(10.4f, 10.5f, 0.4f), Vector(-2, -2, 1), Vector(1e20f), Vector(2e9f)})
        EXPECT_FALSE(makeEmptyFrame(frame, size, 1.0f, false));
    // A failed call does not keep the earlier frame: the pointer is null and the list is empty.
    EXPECT_EQ(frame, nullptr);
    EXPECT_TRUE(list.empty());
}

} // namespace
