/*
 * Runs prepareMotionBlur on a small volume and compares the offsets it leaves in
 * motionBlurVelocity with hand-worked values, with a single-job run, or just with finiteness. Each
 * case sets a velocity field and shutter values first, then reads the grid back cell by cell. A
 * false return means the pass was not stopped.
 */
#include "tests/support/grid_values.h"
#include "tests/support/near.h"
#include "tests/support/thread_pool.h"
#include "tests/support/volumes.h"

namespace {

class MotionBlurGrid : public testing::Test {
protected:
    /// The shutter is open from the frame's time to the next frame's.
    MotionBlurGrid() {
        volume.params.frameSeconds = 0.25f;
        volume.params.shutterLength = 1.0f;
        volume.params.shutterCentre = 0.5f;
        volume.params.mbSmooth = 0;
    }

    void moveOnly(const Vector& cell, const Vector& perFrame) {
        // A frame lasts 0.25 s, so perFrame * 4 per second moves the cell by perFrame in one
        // frame. The exact match on p relies on velocity being queried at whole cell coordinates.
        volume.velocity = [=](const Vector& p) { return p == cell ? perFrame * 4.0f : Vector{}; };
    }
    Color offsetAt(const Vec3i& cell) const { return test::cellOf(volume.motionBlurVelocity, cell); }

    test::ThreadPool pool;
    test::Volume volume{{12, 11, 10}};
};

TEST_F(MotionBlurGrid, EachCellOnAPathAveragesTheWayBackWithItsOwnRest) {
    moveOnly({3, 4, 2}, {0, 0, 4});
    EXPECT_FALSE(volume.prepareMotionBlur(3));
    for (int z = 0; z < 10; ++z) {
        // At z = 5 the way back is 2 - 5 = -3, which averaged with that cell's own zero gives
        // -1.5.
        const float back = z > 2 && z <= 6 ? static_cast<float>(2 - z) : 0.0f;
        EXPECT_TRUE(test::isNear(offsetAt({3, 4, z}), {0, 0, back / 2}, 1e-5f)) << z;
    }
    EXPECT_EQ(volume.progressTexts.size(), 4u);
    EXPECT_EQ(volume.progressTexts.back(), "Calculating motion blur, pass 4");
}

TEST_F(MotionBlurGrid, TheBlurSpreadsAlongEveryAxisAndFadesAtTheFaces) {
    // Three box blurs of width 3 give 1, 3, 6, 7, 6, 3, 1 over 27. The full 7/27 is expected even
    // at the z = 0 face, where clipping after each blur would leave 4/27.
    constexpr float kernel[] = {7 / 27.0f, 6 / 27.0f, 3 / 27.0f, 1 / 27.0f, 0.0f};
    volume.params.shutterLength = 0.0f;
    volume.params.mbSmooth = 3;
    moveOnly({4, 5, 0}, {4, 0, 0});
    EXPECT_FALSE(volume.prepareMotionBlur(3));
    for (const Vec3i away : {Vec3i(0), Vec3i(-1, 2, 3), Vec3i(3, -3, 1), Vec3i(4, 0, 0)}) {
        const float share = kernel[std::abs(away.x)] * kernel[std::abs(away.y)] * kernel[away.z];
        // Half a frame carries the cell from x = 4 to 6, and its way back of -2 averages to -1
        // before smoothing.
        EXPECT_NEAR(offsetAt(Vec3i(6, 5, 0) + away).r, -share, 1e-7f);
    }
}

TEST_F(MotionBlurGrid, NoAdditionIsLostBetweenThreads) {
    // Each cell lands on 5.3 after one frame, so the jobs add to the same few cells.
    volume.velocity = [](const Vector& p) { return (Vector(5.3f) - p) * 4.0f; };
    EXPECT_FALSE(volume.prepareMotionBlur(1));
    const std::vector<Color> alone = test::cellsOf(volume.motionBlurVelocity);
    EXPECT_FALSE(volume.prepareMotionBlur(8));
    const std::vector<Color> shared = test::cellsOf(volume.motionBlurVelocity);
    for (size_t i = 0; i < alone.size(); ++i) ASSERT_TRUE(test::isNear(shared[i], alone[i], 1e-4f));
}

TEST_F(MotionBlurGrid, WildSettingsEndQuicklyWithFiniteOffsets) {
    volume.setGridSize(Vec3i(4));
    for (const float speed : {1.0f, 1e12f, INFINITY, NAN}) {
        for (const float shutter : {1.0f, -1.0f, 1e30f, INFINITY, NAN}) {
            volume.velocity = [speed](const Vector&) { return Vector(speed); };
            volume.params.shutterLength = shutter;
            volume.params.mbSmooth = shutter > 0.0f ? INT32_MAX : -1;
            EXPECT_FALSE(volume.prepareMotionBlur(2));
            for (const Color& offset : test::cellsOf(volume.motionBlurVelocity))
                ASSERT_TRUE(isFinite(toVector(offset)));
        }
    }
}

} // namespace
