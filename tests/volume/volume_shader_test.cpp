/*
 * Checks the shader's own state: defaults and logging, references to frames and grids, what a new
 * grid size discards, the blend of its placement over the shutter, cutter normals, and the inside
 * test. A shader or volume is given its grid, channels or transforms, and then its fields or a
 * rendered colour are compared. The final case covers ProgressScope, which reports stages through
 * the volume and ends them in its destructor.
 */
#include "cache/frame/registry.h"
#include "tests/support/heap_faults.h"
#include "tests/support/log_capture.h"
#include "tests/support/near.h"
#include "tests/support/recording_progress.h"
#include "tests/support/volumes.h"
#include "volume/progress_scope.h"

using test::isNear;

namespace {

TEST(VolumeShader, SamplesNothingAndLogsNothingUntilItHasAGrid) {
    const test::LogCapture log;
    VolumeShader shader;
    EXPECT_EQ(shader.flags.bits(), 0x201800u);
    VolumeSample sample{.gridPoint = Vector(5.0f)};
    shader.sampleChannels(Vector(1.0f), sample, SampleFlag::anySlot, nullptr, 0.0f, ownSampler);
    // Without a grid the caller's old position of 5 is reset, not left in place.
    EXPECT_EQ(sample.gridPoint, Vector{});

    // Releasing a shader that has no grid logs nothing, so the expected text has one release line
    // for two calls. A negative size counts as 0 in both the box and the log.
    shader.release();
    shader.setGridSize({-5, 10, 20});
    EXPECT_EQ(shader.gridBox.pmax, Vector(0, 10, 20));
    shader.release();
    EXPECT_EQ(log.text(), "VolumeShader::setGridSize: 0 10 20\nVolumeShader::releaseVolumeShaderInternal\n");
}

TEST(VolumeShader, HoldsOneReferenceForEachBoundSlot) {
    ZorvaneFrameData* const frame = registerFrameData(
        test::makeFrame(Vec3i(2), {{GridChannels::ChSmoke, test::uniform(1.0f)}}).release(), true);
    const GridChannelProxy<float> smoke = frame->channels[GridChannels::ChSmoke];
    {
        VolumeShader shader;
        // Opacity is bound twice, and the second binding must give back the first one's reference.
        for (const ChannelSlot slot : {ChannelSlot::opacity, ChannelSlot::opacity, ChannelSlot::diffuse})
            shader.setChannel(frame, slot, smoke);
        // One reference is the registration's and one belongs to each of the two slots.
        EXPECT_EQ(frame->refCount, 3);
        // The frame, the local proxy and the two slots each hold the grid.
        EXPECT_EQ(smoke.data->refCount, 4);

        shader.setChannel(frame, ChannelSlot::diffuse, {});
        EXPECT_FALSE(shader.channels[ChannelSlot::diffuse].present);

        // The slot is now the frame's last holder, and is bound again to the same frame.
        releaseFrameData(frame);
        // The new reference has to be taken before the old one is dropped. In the other order the
        // count would reach 0, and the frame would be freed while it is being bound.
        shader.setChannel(frame, ChannelSlot::opacity, shader.channels[ChannelSlot::opacity]);
        EXPECT_EQ(frame->refCount, 1);
        EXPECT_TRUE(shader.channels[ChannelSlot::opacity].present);
    }
    EXPECT_EQ(getFrameDataArray()->count(), 0);
    // Frame and shader are gone, and the local proxy alone keeps the grid alive.
    EXPECT_EQ(smoke.data->refCount, 1);
}

TEST(VolumeShader, RendersALargerFrameWithoutWhatItDerivedFromTheLastOne) {
    const Vec3i small(2), large(12, 8, 8);
    const auto smoke = [](const Vector& p) { return 0.02f * p.x; };
    test::Volume fresh(large, smoke);
    test::Volume reused(small, smoke);
    reused.transparencyMap.cellCount = small.cellCount();
    // One word of ones marks all eight small cells as transparent, so a map that survived the
    // resize would hide smoke.
    ASSERT_TRUE(reused.transparencyMap.bits.setExactSize(1, ~0u));
    ASSERT_TRUE(reused.displacementOffsets.setExactSize(8, Vector(1.0f)));
    for (GridChannelProxy<Color>* grid : {&reused.selfIllumMap, &reused.motionBlurVelocity}) {
        ASSERT_TRUE(grid->allocate(small));
        std::ranges::fill(grid->data->cells, Color(3.0f));
    }
    reused.selfIllumRes = small;
    reused.selfIllumScale = 8.0f;
    // The derived data has to be dropped here, since nothing below clears it by hand.
    reused.setGridSize(large);
    reused.bind(ChannelSlot::opacity, smoke);

    const auto render = [](test::Volume& volume) {
        volume.flags.set(ShaderFlag::atmospheric);
        // Self-shadowing and motion blur are switched on so that leftover light or offset grids
        // would be read and change the colour.
        volume.params.gridSelfShadow = volume.params.motionBlurOn = true;
        volume.params.shutterLength = 1.0f;
        test::Lamp lamp;
        return test::march(volume, test::alongX(volume), lamp, SegmentFlag::shading, 1.0f).color;
    };
    // Shows that the image is not black, which would make the next comparison meaningless.
    EXPECT_GT(render(fresh).r, 0.5f);
    EXPECT_EQ(render(reused), render(fresh));
    // Displacement stays off in the render, so leftover offsets would not show there and are
    // checked directly.
    EXPECT_EQ(reused.displacementOffsets.count(), 0);
}

TEST(VolumeShader, BlendsItsPlacementOverTheShutter) {
    const Transform open = Transform::scaling(Vector(2.0f));
    const Transform close =
        open.then(Transform::rotation({0, 0, 1}, pi / 2)).then(Transform::translation({1, 2, 3}));
    VolumeShader shader;
    // The shader takes world-to-grid transforms, hence the inverses, and the scale expected below
    // is 1 / 2.
    shader.setTransforms(open.inverse(), close.inverse(), Transform::identity());
    EXPECT_TRUE(isNear(shader.translationDelta, Vector(1, 2, 3), 1e-5f));
    // A point 2 from the pole travels a quarter of its circle.
    EXPECT_TRUE(isNear(shader.rotationRate.transformVector({1, 0, 0}), Vector(0, pi, 0), 1e-5f));
    EXPECT_FLOAT_EQ(shader.getScaleAtTime(0.3f), 0.5f);

    // With motion blur off, the time is ignored and the opening placement is returned.
    EXPECT_EQ(shader.getInverseTransformAtTime(0.5f), open);
    shader.params.motionBlurOn = true;
    // Without translation the point goes from (2, 0, 0) to (0, 2, 0). The blend is a straight
    // line, so halfway is (1, 1, 0), not a point on the arc. Half the translation, (0.5, 1, 1.5),
    // is then added.
    EXPECT_TRUE(isNear(shader.getInverseTransformAtTime(0.5f).transformPoint({1, 0, 0}),
                       Vector(1.5f, 2, 1.5f), 1e-5f));
    EXPECT_TRUE(isNear(shader.getTransformAtTime(1.0f).transformPoint({1, 4, 3}), Vector(1, 0, 0), 1e-5f));
    shader.flags.set(ShaderFlag::identityTransforms);
    EXPECT_EQ(shader.getTransformAtTime(0.5f), Transform::identity());
    EXPECT_EQ(shader.getInverseTransformAtTime(0.5f), Transform::identity());

    shader.setTransforms({}, {}, {});
    // The exact comparison also rules out a NaN in the rate, as NaN never equals itself.
    EXPECT_EQ(shader.rotationRate, Transform{});
}

TEST(VolumeShader, KeepsTheNormalsOfAMirroredCutterPointingOutwards) {
    VolumeShader shader;
    shader.setGizmoTransform(Transform::scaling({2, 3, 4}), Transform::scaling({-2, 3, 4}));
    EXPECT_EQ(shader.gizmoCofactors[0].transformVector({1, 1, 0}), Vector(12, 8, 0));
    // The plain cofactors of (-2, 3, 4) send (1, 1, 0) to (12, -8, 0), which points inwards. The
    // negative determinant has to flip the sign.
    EXPECT_EQ(shader.gizmoCofactors[1].transformVector({1, 1, 0}), Vector(-12, 8, 0));
}

TEST(VolumeShader, FindsPointsInsideTheLiquidOfAFrameOrOfItsSurfaceSlot) {
    const auto leftHalf = [](const Vector& p) { return p.x < 4.0f ? 1.0f : 0.0f; };
    const auto frame = test::makeFrame(Vec3i(8), {{GridChannels::ChT, leftHalf}});
    test::Volume volume(Vec3i(8));
    // The slot is the reverse of the frame's field, so each answer shows which of the two was
    // read.
    volume.bind(ChannelSlot::surface, [&](const Vector& p) { return 1.0f - leftHalf(p); });
    volume.place(Transform::translation({100, 0, 0}));
    EXPECT_TRUE(volume.isPointInside(frame.get(), {102, 2, 2}, 0.0f));
    // Cell coordinate 3.5 lies halfway between a full and an empty cell and counts as outside.
    EXPECT_FALSE(volume.isPointInside(frame.get(), {103.5f, 2, 2}, 0.0f));
    EXPECT_FALSE(volume.isPointInside(nullptr, {102, 2, 2}, 0.0f));
    EXPECT_TRUE(volume.isPointInside(nullptr, {106, 2, 2}, 0.0f));
}

TEST(ProgressScope, ShowsEachStageAndEndsOnce) {
    test::Volume volume(Vec3i(1));
    test::RecordingProgress callback;
    volume.progressCallback = &callback;
    {
        ProgressScope progress(volume, "first");
        EXPECT_FALSE(progress.aborted());
        progress.nextStage("second");
        callback.setAbort(1);
        EXPECT_TRUE(progress.aborted());
        EXPECT_EQ(volume.progressEnds, 0);
    }
    EXPECT_EQ(volume.progressTexts, (std::vector<std::string>{"first", "second"}));
    // The end is reported on leaving the scope, once for both stages and despite the abort.
    EXPECT_EQ(volume.progressEnds, 1);
    // The callback still asks for a stop, but a scope made with false does not pass it on.
    EXPECT_FALSE(ProgressScope(volume, "quiet", false).aborted());
}

} // namespace
