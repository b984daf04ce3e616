// Pictures made one after another in one run, as the gallery makes them.
#include "foundation/ruxutils/memory_api.h"
#include "standin/preview/looks.h"
#include "standin/preview/options.h"
#include "standin/preview/picture_log.h"
#include "standin/preview/picture_making.h"
#include "standin/simulator/render_library.h"
#include "tests/support/folders.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

/// A lit floor, seen from above it: most of the picture shows it.
void buildFloor(standin::Stage& stage) {
    standin::Renderer& renderer = stage.renderer;
    renderer.world.addPlane({}, {0, 0, 1});
    standin::addLamp(renderer, {0, -1, 3}, {}, Color(1.0f));
    standin::aimCamera(renderer, {0, -3, 2}, {}, 0.6f);
}

TEST(PictureMaking, TellsOfWhatItsOwnSceneAskedForAndNotOfAnEarlierPictures) {
    standin::PictureLogs logs;
    logs.logInto(test::scratchPath("drive"));
    standin::RenderLibrary library;
    standin::Options options;
    options.width = 16;
    options.height = 12;
    // The message of the picture's failure, or "" when it is made.
    const auto failureOf = [&](const std::string& file, const standin::SceneBuild& build) -> std::string {
        try {
            standin::makePicture(library, logs, options, 1, file, build);
        } catch (const std::exception& failure) {
            return failure.what();
        }
        return "";
    };

    // The first scene goes on without a block that no machine holds, and shows its floor.
    const std::string first = test::scratchPath("first.png");
    const std::string firstFailure = failureOf(first, [](standin::Stage& stage) {
        EXPECT_EQ(ruxmalloc(10'000'000'000'000), nullptr);
        buildFloor(stage);
        return std::string();
    });
    EXPECT_EQ(firstFailure, "");
    EXPECT_TRUE(std::filesystem::exists(first));

    // The second is refused a smaller block, and is left with nothing to show.
    const std::string second = test::scratchPath("second.png");
    const std::string secondFailure = failureOf(second, [](standin::Stage&) {
        EXPECT_EQ(ruxmalloc(600'000'000'000), nullptr);
        return std::string();
    });
    EXPECT_EQ(secondFailure, "out of memory: 600 GB were asked for at once");
    EXPECT_FALSE(std::filesystem::exists(second));
}

} // namespace
