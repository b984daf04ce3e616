/*
 * Checks how a scene time in ticks becomes a cache time, using a table of mappings, input times
 * and expected outputs. One loop runs the rows and compares the returned time, the fade weight and
 * the next frame. Rows that expect no fade rely on the default of -1.
 */
#include "cache/loader/time_mapping.h"

#include <gtest/gtest.h>

namespace {

constexpr int ticks = 160;

TEST(TimeMapping, MapsSceneTimeToCacheTime) {
    const FrameTimeMapping once{.playAt = 10, .inpLength = 50};
    const FrameTimeMapping held{.playAt = 10, .inpLength = 50, .loadNearest = 1};
    const FrameTimeMapping slow{.playSpeed = 0.5f, .inpOffset = 100, .playAt = 10};
    const FrameTimeMapping fixed{.t2f = 7.5f, .animMode = AnimMode::fixedFrame};
    const FrameTimeMapping loop{.inpLength = 20, .animMode = AnimMode::loop, .loopJoint = 4};
    // Scene frame 11 plays as 22, wraps by 10 * 2 = 20 to 2 and gains the offset 5, giving 7; the
    // next frame is 7 + 20 = 27.
    const FrameTimeMapping fastLoop{
        .playSpeed = 2.0f, .inpOffset = 5, .inpLength = 10, .animMode = AnimMode::loop, .loopJoint = 2};
    // 100,000,000 frames of 160 ticks are 1.6e10 ticks, more than an int32_t can hold.
    const FrameTimeMapping distantLoop{.playAt = 100'000'000, .inpLength = 1, .animMode = AnimMode::loop};
    const FrameTimeMapping unknown{.playAt = 10, .animMode = AnimMode{9}};
    const FrameTimeMapping runaway{.playSpeed = 1e30f};

    const struct {
        const FrameTimeMapping* mapping;
        int32_t time;
        int32_t cacheTime;
        float fade = -1.0f;
        int32_t next = 0;
    } cases[] = {
        {nullptr, -1234, -1234},
        {&once, 5 * ticks, noCacheTime},
        {&once, 60 * ticks, 50 * ticks},
        {&once, 61 * ticks, noCacheTime},
        {&held, 5 * ticks, 0},
        {&held, 70 * ticks, 50 * ticks},
        {&slow, 5 * ticks, 15600},
        {&fixed, 999, 1200},
        {&loop, 22 * ticks, 2 * ticks, 0.6f, 22},
        {&loop, 40 * ticks, 0, 1.0f, 20},
        {&loop, -3 * ticks, 17 * ticks, -1.0f, 37},
        {&fastLoop, 11 * ticks, 7 * ticks, 0.6f, 27},
        {&distantLoop, 0, 0, -1.0f, 1},
        {&unknown, 333, 333},
        {&runaway, ticks, noCacheTime},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(&c - cases);
        // No row expects these values, so an output that is left unwritten fails the test.
        float fade = 0.0f;
        int32_t next = -1;
        EXPECT_EQ(timeToCacheFrame(c.time, ticks, c.mapping != nullptr, c.mapping, &fade, &next),
                  c.cacheTime);
        EXPECT_FLOAT_EQ(fade, c.fade);
        EXPECT_EQ(next, c.next);
    }
}

} // namespace
