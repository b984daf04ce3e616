/*
 * Checks how one sample's channel values are written, composited, averaged and reset to a stored
 * layer. A Set pairs the values with its own storage for the extra channels, and layerOf fills one
 * through the setters for the tests to accumulate.
 */
#include "standin/renderer/channels.h"
#include "tests/support/near.h"

using namespace RuxUtils;

namespace {

// Lighting is listed twice, at 0 and 2, so a write by id must reach both entries.
constexpr ChannelId ids[] = {ChannelId::lighting, ChannelId::gi, ChannelId::lighting, ChannelId::depth};

struct ChannelValues : testing::Test {
    struct Set : RenderChannelValues {
        Set(const RenderChannelLayout& shared, uint32_t layer) {
            layout = &shared;
            buffer = reinterpret_cast<std::byte*>(extra.data());
            // The buffer has to be set first, because selecting a layer writes the extra channels,
            // replacing the nines they start with.
            selectLayer(layer);
        }
        // The base copy brings along a pointer to the other set's extra values, so it is turned to
        // this set's own.
        Set(const Set& other) : RenderChannelValues(other), extra(other.extra) {
            buffer = reinterpret_cast<std::byte*>(extra.data());
        }

        std::array<Color, std::size(ids)> extra{Color(9.0f), Color(9.0f), Color(9.0f), Color(9.0f)};
    };

    Set layerOf(const Color& color, float transparency, int32_t id) const {
        Set layer(layout, 1);
        const Color passed(transparency);
        const auto depth = static_cast<float>(id);
        layer.setChannelById(ChannelId::color, &color);
        layer.setChannelById(ChannelId::transparency, &passed);
        layer.setChannelById(ChannelId::renderId, &id);
        layer.setChannel(3, &depth);
        layer.setChannelById(ChannelId::lighting, &color);
        return layer;
    }

    const standin::Channels channels{ids, 0};
    RenderChannelLayout layout = channels.getLayout();
};

TEST_F(ChannelValues, LayersAreCompositedFrontToBack) {
    Set sum(layout, 1);
    // The first layer lets 0.5 through, so the second adds 0.5 green and leaves 0.5 * 0.25 =
    // 0.125. Id and depth stay those of the front layer.
    sum.accumulate(layerOf({1, 0, 0}, 0.5f, 7), Color(1.0f), AccumulateMode::behind);
    sum.accumulate(layerOf({0, 1, 0}, 0.25f, 8), Color(2.0f), AccumulateMode::behind);
    EXPECT_EQ(sum.color, Color(1.0f, 0.5f, 0.0f));
    EXPECT_EQ(sum.transparency, Color(0.125f));
    EXPECT_EQ(sum.renderId, 7);
    EXPECT_EQ(sum.depth, 7.0f);
    // Only the extra channels take the weight.
    EXPECT_EQ(sum.extra, (std::array{Color(1, 2, 0), Color{}, Color(1, 2, 0), Color{}}));
}

TEST_F(ChannelValues, SamplesAreAveraged) {
    // The flags are changed in a copy, which must outlive each use of the layout.
    std::vector<RenderChannelDescriptor> descriptors(layout.descriptors, layout.descriptors + layout.count);
    descriptors[0].flags = {};
    descriptors[2].flags = RenderChannelDescriptor::Flag::notAccumulated;
    layout.descriptors = descriptors.data();

    Set sum(layout, 0);
    sum.accumulate(layerOf({1, 0, 0}, 0.5f, 2), Color(1.0f), AccumulateMode::weightedSum);
    sum.accumulate(layerOf({0, 1, 0}, 0.0f, 6), Color(3.0f), AccumulateMode::weightedSum);
    // The weights 1 and 3 add up to 4, so scaling by 0.25 gives the mean: depth is (2 * 1 + 6 * 3)
    // / 4 = 5. The id is not averaged but kept from the first sample.
    sum.scale(Color(0.25f), AccumulateMode::weightedSum);
    EXPECT_EQ(sum.color, Color(0.25f, 0.75f, 0.0f));
    EXPECT_EQ(sum.extra[0], sum.color);
    EXPECT_EQ(sum.extra[2], Color{});
    EXPECT_EQ(sum.transparency, Color(0.125f));
    EXPECT_EQ(sum.renderId, 2);
    EXPECT_FLOAT_EQ(sum.depth, 5.0f);
    EXPECT_FLOAT_EQ(sum.coverage, 1.0f);
}

TEST_F(ChannelValues, ALayerIsCopiedAgainOnlyAfterAWrite) {
    const Color white(1.0f);
    Set set(layout, 1);
    // Writing to extra directly bypasses the setters, so the white survives unless the layer is
    // copied again. None of the writes below names a channel of this layout, and none may count as
    // a change.
    set.extra[0] = white;
    set.setChannel(-1, &white);
    set.setChannel(4, &white);
    for (const int id : {0, 9, 101, 193}) set.setChannelById(ChannelId{id}, &white);
    set.selectLayer(1);
    EXPECT_EQ(set.extra[0], white);

    set.setChannelById(ChannelId::gi, &white);
    set.selectLayer(1);
    EXPECT_EQ(set.extra[0], Color{});

    // A layer without a stored image must not pass for one that has one.
    set.extra[0] = white;
    set.selectLayer(5);
    EXPECT_EQ(set.extra[0], Color{});
    set.extra[0] = white;
    set.selectLayer(1);
    EXPECT_EQ(set.extra[0], Color{});
}

} // namespace
