/*
 * Checks how values are fetched from the host: numbers from parameter blocks by name, settings
 * from a node's user properties, and coordinates from a texture sampler. The HostAccess tests
 * share a scene with one node, whose object offers whatever blocks a test puts in its list. The
 * logging test follows the same blocks and the node's movement into a text file. The
 * TextureSampling tests need no scene and set the sampler's fields directly.
 */
#include "3dsMax/ruxo_render_max/gi_properties.h"
#include "3dsMax/ruxo_render_max/host_params.h"
#include "3dsMax/ruxo_render_max/parameter_log.h"
#include "3dsMax/ruxo_render_max/texture_sampler.h"
#include "3dsMax/ruxo_render_max/user_properties.h"
#include "standin/host/param_block.h"
#include "standin/host/scene.h"
#include "standin/simulator/parameter_logger.h"
#include "tests/support/comma_locale.h"
#include "tests/support/log_capture.h"
#include "tests/support/near.h"
#include "volume/volume_shader.h"

#include <clocale>

namespace {

struct ObjectWithBlocks : Object {
    SuperClassId superClassId() const override { return SuperClassId::geometry; }
    int paramBlockCount() const override { return static_cast<int>(blocks.size()); }
    IParamBlock2* paramBlock(int index) override { return blocks.at(index); }

    // Not owned: the tests point at blocks on their own stack, and an entry may be null.
    std::vector<IParamBlock2*> blocks;
};

class HostAccess : public testing::Test {
protected:
    standin::Scene scene;
    ObjectWithBlocks& object = scene.make<ObjectWithBlocks>();
    standin::Node& node = scene.addNode(u"Fumée", &object, Matrix3::translation({1, 2, 3}));
};

TEST_F(HostAccess, TheFirstBlockThatHoldsANameAnswers) {
    struct BlockOfAnOlderVersion : standin::ParamBlock {
        // Reports one parameter although two are defined below, so "late" is out of reach here and
        // has to be found in the newer block.
        int paramCount() const override { return 1; }
    } older;
    // The id 40 differs from the position 0, which shows that findParamByName returns the id.
    older.define({40, u"shared", ParamType::integer});
    older.addInt(u"late", 1);
    standin::ParamBlock newer;
    newer.addInt(u"shared", 2);
    newer.addFloat(u"late", 2.5f);
    object.blocks = {nullptr, &older, &newer};

    IParamBlock2* block = nullptr;
    EXPECT_EQ(findParamByName(&object, u"shared", &block), 40);
    EXPECT_EQ(block, &older);
    EXPECT_EQ(readFloatParam(&object, u"late"), 2.5f);
    EXPECT_EQ(readIntParam(&object, u"absent"), std::nullopt);
    EXPECT_EQ(readIntParam(nullptr, u"shared"), std::nullopt);
    // Every descriptor taken during a search must be given back, also when the name was not found.
    EXPECT_EQ(older.descriptorHolds + newer.descriptorHolds, 0);
}

TEST_F(HostAccess, LogsEveryBlockAndTheNodeFrameByFrame) {
    standin::ParamBlock block;
    block.addFloat(u"step", 0.5f);
    block.addInt(u"secret", 3);
    object.blocks = {&block};
    // The x position equals the tick, so the log shows at which time the node was read.
    node.animate([](Ticks time) { return Matrix3::translation({static_cast<float>(time), 0, 0}); });
    scene.range = {160, 480};
    standin::ParameterLogger logger;
    const std::string path = test::scratchPath("parameters.log");
    // No log path is set yet, so this call must write nothing: the expected text has no frame 0.
    logParamBlocks(logger, object, allParamBlocks, 0, node.name(), node.handle());

    logger.logPath = path.c_str();
    // With noTime the scene's range is walked from tick 160, and the expected text stops before
    // 480, so it holds frames 1 and 2. The step and the name, which do not change, appear once,
    // and the excluded "secret" not at all.
    logParamBlocks(logger, object, allParamBlocks, noTime, node.name(), node.handle(), "secret");
    // Tick 870 lies within frame 5 and is logged as that frame's start, 800.
    logParamBlocks(logger, object, nodeEntries, 5 * 160 + 70, node.name(), node.handle());
    const auto header = [](char frame) { return std::string(21, '_') + 'F' + frame + "\nFumée\n"; };
    EXPECT_EQ(test::readTextFile(path),
              header('1') + "step=0.5\n" + header('1') + "name=Fumée\nposition=160 0 0\n" + header('2') +
                  "position=320 0 0\n" + header('5') + "name=Fumée\nposition=800 0 0\n");
    EXPECT_EQ(block.descriptorHolds, 0);
}

TEST_F(HostAccess, ReadsFloatsFromUserProperties) {
    constexpr float untouched = -7.0f;
    struct Case {
        const char16_t* text;
        bool found;
        float value;
    };
    // The name may match inside a longer one, so "xkey = 1" answers for key. It counts as found
    // once an equals sign follows on its line; the value is written only if a number comes next on
    // that line, with either a comma or a point for decimals.
    const Case cases[] = {
        {u"a=1\r\nkey = 2,5", true, 2.5f},
        {u"xkey = 1\nkey = 2\n", true, 1.0f},
        {u"key=-1.5e2 units\r\n", true, -150.0f},
        {u"key\r\nb = 4", false, untouched},
        {u"key =\r\n4", true, untouched},
        {u"key = é4", true, untouched},
        {u"", false, untouched},
    };
    const auto readEveryCase = [&] {
        for (const Case& c : cases) {
            SCOPED_TRACE(ZorString(c.text).ptr());
            node.setUserProperties(c.text);
            float value = untouched;
            EXPECT_EQ(readNodeUserPropFloat(node, u"key", value), c.found);
            EXPECT_EQ(value, c.value);
        }
    };
    readEveryCase();
    // The reading does not depend on how the process writes its numbers.
    if (test::useDecimalComma()) readEveryCase();
    // The locale belongs to the whole process and would otherwise carry over into later tests.
    std::setlocale(LC_NUMERIC, "C");

    float value;
    node.setUserProperties(u"a=1");
    // The first read ends the text with a line break; the second must not add another.
    for (int read = 0; read < 2; ++read) readNodeUserPropFloat(node, u"key", value);
    EXPECT_STREQ(ZorString(node.userProperties()).ptr(), "a=1\r\n");
}

TEST_F(HostAccess, GiPropertiesComeFromTheNode) {
    // Each switch moves its own bit away from the default 0x1B. The second case clears 0x11 and
    // leaves 0x0A; the third clears 0x0A and adds 0x100 for hiding, which makes 0x111. The last
    // two add 0x40 and 0x80.
    const std::pair<const char16_t*, uint32_t> cases[] = {
        {u"", 0x1B},
        {u"Ruxo_GI_Generate = False\nRuxo_Caustics_Receive = 0", 0x0A},
        {u"Ruxo_GI_Receive = 0\nRuxo_Caustics_Generate = 0\nRuxo_GI_VisibleToGI = 0", 0x111},
        {u"Ruxo_GI_VisibleToGI = 1\nRuxo_GI_VisibleToReflections = 0", 0x5B},
        {u"Ruxo_GI_VisibleToReflections = 1\nRuxo_GI_VisibleToRefractions = 0", 0x9B},
    };
    // One shader goes through all the cases, so flags left from the previous case would show.
    VolumeShader shader;
    for (const auto& [properties, flags] : cases) {
        node.setUserProperties(properties);
        applyGIProperties(shader, &node);
        EXPECT_EQ(shader.nodeFlags.bits(), flags);
    }

    node.visibleToCamera = node.shadowCaster = false;
    // The keys must be spelt just as they are looked up, "Multipier" included.
    node.setUserProperties(
        u"Ruxo_GI_GenerateMultipier = 3\nRuxo_GI_Multipier = 0,5\nRuxo_Caustics_Multipier=4");
    applyGIProperties(shader, &node);
    EXPECT_TRUE(shader.nodeFlags.hasAll({NodeFlag::hiddenFromCamera, NodeFlag::castsNoShadow}));
    const VolumeShaderParams& params = shader.params;
    EXPECT_EQ(Vector(params.giMultiplier, params.giGenerateMultiplier, params.causticsMultiplier),
              Vector(0.5f, 3, 4));
}

TEST(TextureSampling, PlacesThePointInTheWorldTheObjectAndTheBox) {
    TextureSampler sampler;
    sampler.point = {4, 3, 5};
    sampler.box = {{0, 2, 5}, {4, 6, 5}};
    EXPECT_EQ(sampler.P(), sampler.point);
    EXPECT_EQ(sampler.PObj(), sampler.point);
    // The box maps to -1 to 1 on each axis: x is 2 * 4 / 4 - 1 = 1 and y is 2 * (3 - 2) / 4 - 1 =
    // -0.5. An axis without extent gives 0 instead of a division by zero.
    EXPECT_EQ(sampler.PObjRelBox(), Point3(1, -0.5f, 0)) << "the box is flat along z";

    const Matrix3 toObject = Matrix3::scaling({2, 4, 1}).then(Matrix3::translation({1, 1, 1}));
    sampler.setTransforms(Matrix3::translation({100, 0, 0}), toObject);
    EXPECT_EQ(sampler.P(), Point3(104, 3, 5));
    // Scaled first and then moved: 4 * 2 + 1 = 9, 3 * 4 + 1 = 13, 5 + 1 = 6.
    EXPECT_EQ(sampler.PObj(), Point3(9, 13, 6));
    EXPECT_EQ(sampler.PObjRelBox(), Point3(1, -0.5f, 0));
}

TEST(TextureSampling, WeighsTheMapVerticesOfAFace) {
    const Point3 vertices[] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
    const Point3 mapVertices[] = {{0, 0, 8}, {0, 8, 0}, {8, 0, 0}};
    // The map face runs the other way round, so using the geometry's indices by mistake would give
    // (3, 1, 4) instead of (4, 1, 3).
    const Face faces[] = {{{0, 1, 2}}}, mapFaces[] = {{{2, 1, 0}}};
    Mesh mesh;
    mesh.setGeometry(vertices, faces);
    mesh.setMapChannel(2, {mapVertices, mapFaces});

    TextureSampler sampler;
    sampler.uvw = {0.5f, 0.125f, 0.375f};
    sampler.mesh = &mesh;
    // Until a face is set, the raw uvw comes back. With one, uvw serves as the weights of its
    // three map vertices, and a channel that the mesh lacks gives zero.
    EXPECT_EQ(sampler.UVW(2), sampler.uvw);
    sampler.faceIndex = 0;
    EXPECT_EQ(sampler.UVW(2), Point3(4, 1, 3));
    EXPECT_EQ(sampler.UVW(1), Point3{});
}

} // namespace
