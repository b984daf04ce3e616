#include "3dsMax/ruxo_render_max/prepare/frame_setup.h"
#include "tests/3dsMax/binding_fixture.h"

namespace {

using FrameStamp = test::BindingFixture;

// A failed blend shows the frame that was there before, so what was made of that frame still holds.
TEST_F(FrameStamp, AFailedBlendMarksAChangeButKeepsTheStamp) {
    writeCache(smokeCube(), 0);
    standin::TuvoFrame larger = smokeCube();
    larger.transform = Transform::scaling(Vector(2.0f));
    writeCache(larger, 1);
    ASSERT_EQ(setupFrame(simulator, 0, LoaderMode::render).code, FrameLoadCode::loaded);
    simulator.frameStamp = 5;
    simulator.flags = {};
    simulator.reloadCounter = 0;

    ASSERT_EQ(setupFrame(simulator, 80, LoaderMode::render).code, FrameLoadCode::blendFailed);
    EXPECT_EQ(simulator.frameStamp, 5);
    EXPECT_EQ(simulator.flags.bits(), 0x3u);
    EXPECT_NE(simulator.reloadCounter, 0);
}

} // namespace
