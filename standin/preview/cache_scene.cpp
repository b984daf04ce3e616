#include "standin/preview/cache_scene.h"

#include "cache/frame/frame_data.h"
#include "cache/io/import_libraries.h"
#include "foundation/zorutils/enum_files.h"
#include "foundation/zorutils/frame_file_name.h"
#include "standin/preview/cache_file.h"
#include "standin/preview/cache_particles.h"
#include "standin/preview/looks.h"
#include "standin/preview/memory_shortage.h"
#include "standin/preview/vdb_contents.h"
#include "standin/simulator/render.h"

#include <stdexcept>

namespace standin {
namespace {

constexpr char customaryGridNames[] = "2,density;1,temperature;10,fuel;"
                                      "4,vel;5,vel;6,vel;4,velocity;5,velocity;6,velocity;";

/// What a first load tells of a cache.
struct Survey {
    Box bounds;
    Vec3i resolution;
    ChannelRange smoke, temperature, fuel;
    /// The channel of a level set that the mapping reads.
    std::optional<int> levelSet;
    std::vector<CacheParticles> particles;
    /// The ranges of the channels that the look reads, such as `the smoke ("density") ranges from 0 to 1`.
    std::string ranges;
    /// Whether the temperature's channel holds how much of each cell is liquid.
    bool isLiquid = false;
};

float highest(const ChannelRange& values) {
    return values.lower + values.range;
}

/// Whether the grid holds anything that a look could show.
bool gridShows(const Survey& found) {
    return found.levelSet || highest(found.smoke) > 0.0f || found.temperature.range > 0.0f;
}

/// Around what there is to see, in world space.
Box shownBounds(const Survey& found) {
    Box shown = found.particles.empty() || gridShows(found) ? found.bounds : Box::empty();
    for (const CacheParticles& system : found.particles) shown.grow(system.bounds);
    return shown;
}

bool isVdb(const std::string& file) {
    return getFileExtension(file.c_str()) == "vdb";
}

/// The mapping that the simulator reads its grids with: the user's, or else the customary one.
std::vector<MappedGrid> mappingOf(const Options& options) {
    const auto given = options.parameters.find("usrchmap");
    return mappedGrids(given == options.parameters.end() ? customaryGridNames
                                                         : std::get<std::string>(given->second));
}

/// The names that the mapping gives the grid of a channel, such as ` ("vel" or "velocity")`.
std::string namesOfGrids(const std::vector<MappedGrid>& mapping, int channel) {
    std::string names;
    for (const MappedGrid& grid : mapping) {
        if (grid.channel == channel) names += (names.empty() ? " (\"" : " or \"") + grid.name + '"';
    }
    return names.empty() ? names : names + ')';
}

struct NamedRange {
    int channel;
    const char* name;
    ChannelRange values;
};

/// The ranges of those channels that the frame holds, with the names of their grids in `mapping`.
std::string describeRanges(const ZorvaneFrameData& frame, std::initializer_list<NamedRange> channels,
                           const std::vector<MappedGrid>& mapping) {
    std::string ranges;
    for (const auto& [channel, name, values] : channels) {
        if (!frame.hasChannel(channel)) continue;
        char numbers[64];
        std::snprintf(numbers, sizeof numbers, "%g to %g", values.lower, highest(values));
        ranges += std::string(ranges.empty() ? "the " : ", the ") + name + namesOfGrids(mapping, channel) +
                  " ranges from " + numbers;
    }
    return ranges;
}

/// A simulator keeps the particles of its liquid in a system of this name, and their viscosity beside
/// them in a grid.
bool hasLiquidsCompany(ZorvaneFrameData& frame) {
    return frame.findParticleSystem("Liquid") != nullptr || frame.hasChannel(GridChannels::ChVisc);
}

/// Whether the cells of `channel`, which lie from 0 to 1, are mostly empty or full, as those of a liquid
/// are, with a thin skin of cells between. A fire's temperatures fade over many cells, so that few of its
/// warm cells are at the hottest.
bool isMostlyEmptyOrFull(ZorvaneFrameData& frame, int channel) {
    constexpr float nearEnd = 1.0f / 64;
    constexpr double leastAtEnds = 0.8, leastFullOfTouched = 1.0 / 3;
    const float* cells = frame.getChannelData(channel);
    const int64_t count = frame.resolution.cellCount();
    if (!cells || count == 0) return false;
    int64_t empty = 0, full = 0;
    for (int64_t cell = 0; cell < count; ++cell) {
        empty += cells[cell] <= nearEnd ? 1 : 0;
        full += cells[cell] >= 1.0f - nearEnd ? 1 : 0;
    }
    const auto share = [](int64_t part, int64_t whole) {
        return static_cast<double>(part) / static_cast<double>(whole);
    };
    return share(empty + full, count) >= leastAtEnds && share(full, count - empty) >= leastFullOfTouched;
}

/// Channel 1 holds the temperature, or in the cache of a liquid how much of each cell is liquid, from 0 to 1.
/// Fire comes with smoke, or with temperatures that glow; a liquid with its particles or its viscosity, or
/// with cells that are mostly empty or full. Cells just outside a liquid's surface may fall a little below 0.
bool holdsLiquid(ZorvaneFrameData& frame, const ChannelRange& smoke, const ChannelRange& share) {
    constexpr float lowestShare = -1.0f;
    if (!frame.hasChannel(GridChannels::ChT) || highest(smoke) > 0.0f) return false;
    if (share.lower < lowestShare || highest(share) > 1.0f || !(highest(share) > liquidSurface)) return false;
    return hasLiquidsCompany(frame) || isMostlyEmptyOrFull(frame, GridChannels::ChT);
}

std::string whyUnreadable(const std::string& file, ReadResult result, const Options& options) {
    if (std::optional<std::string> fault = findFileFault(file)) return *fault;
    // The import library answers alike for a damaged file and for one without any of the mapped grids.
    if (result == ReadResult::broken && isVdb(file)) return explainUnreadableVdb(file, mappingOf(options));
    if (std::optional<std::string> unknown = findUnknownTuvVersion(file)) return *unknown;
    switch (result) {
    case ReadResult::libraryMissing: return "the import library for this kind of file is not available";
    case ReadResult::noFooter: return "the file is incomplete, or in an unsupported format";
    case ReadResult::noMappings: return "the mapping names no grid";
    case ReadResult::tuvOutOfMemory:
    case ReadResult::f3dOutOfMemory:
    case ReadResult::vdbOutOfMemory: return "out of memory";
    // A Tuvo file holds its grids under names of its own, which every mapping has checked.
    case ReadResult::broken: return "the file is damaged";
    case ReadResult::f3dUnreadable:
        return options.parameters.contains("usrchmap")
                   ? "the file is damaged, or has none of the mapped grids"
                   : "the file is damaged";
    default: return "it is no .tuv or .vdb file that can be opened";
    }
}

/// The file of the cache frame that the simulator's playback settings show at the scene's frame, or nothing
/// when the frame lies outside the playback.
std::optional<std::string> shownFile(const Stage& stage, StagedSimulator& simulator, const Options& options) {
    const Ticks ticksPerFrame = stage.scene.frameLength;
    const Ticks time = options.frame * ticksPerFrame;
    const FrameTimeMapping playback = readTimeMapping(simulator, time);
    const bool mapsTime = simulator.object.hasTimeMapping(SimulatorCacheAccess::Client::renderer);
    float fade = 0.0f;
    int32_t fadeFrame = 0;
    const Ticks cacheTime = timeToCacheFrame(time, ticksPerFrame, mapsTime, &playback, &fade, &fadeFrame);
    if (cacheTime == noCacheTime) return std::nullopt;
    // Between two frames the loader reads both, and shows the first that it can.
    const int cacheFrame = saturateToInt(std::floor(static_cast<double>(cacheTime) / ticksPerFrame));
    if (playback.loadNearest) {
        // The nearest frame on disk stands in for a missing one.
        using namespace ZorvaneEnum;
        EnumFiles search(cacheFrame, FrameMatch::nearest);
        search.enumerate(options.cache.c_str(), ListMode::allFrames);
        if (!search.bestPath().empty()) return search.bestPath().ptr();
    }
    return makeFrameFileName(options.cache.c_str(), cacheFrame).ptr();
}

std::string whyNoFrame(const std::optional<std::string>& file, ReadResult result, const Options& options) {
    if (!file) {
        return "frame " + std::to_string(options.frame) +
               " lies outside the playback that playat, play_speed and inplength set";
    }
    return "cannot read " + *file + ": " + whyUnreadable(*file, result, options);
}

/// The import library leaves out what it cannot read, so a grid that the user maps wrongly would be missing
/// without a word.
void checkMapping(const std::string& file, const Options& options) {
    if (!isVdb(file)) return;
    if (const std::optional<std::string> complaint = findPartlyMappedVector(file, mappingOf(options)))
        throw std::runtime_error(*complaint);
}

/// These have the library load the frame, measure the smoke and the heat, and prepare nothing costly.
ParameterTable surveySettings() {
    return {{"rendMode", 0.0}, {"earg", numberOf(GridChannels::ChT)}, {"targ", 0.0}, {"al_enable", 0.0}};
}

/// The user's settings load the frame, and the picture gets them again. Until then the simulator keeps its
/// `own` values of them, or none, so that a setting whose value it has already can be told apart.
void takeBackSettings(StagedSimulator& simulator, const ParameterTable& given, const ParameterTable& own) {
    for (const auto& [name, value] : given) {
        if (const auto held = own.find(name); held != own.end())
            simulator.values[name] = held->second;
        else
            simulator.values.erase(name);
    }
    simulator.set(surveySettings());
}

Survey survey(Stage& stage, StagedSimulator& simulator, const Options& options) {
    simulator.set(options.parameters);
    const std::optional<std::string> shown = shownFile(stage, simulator, options);
    if (shown && isIrregularFile(*shown))
        throw std::runtime_error("cannot read " + *shown + ": it is not a regular file");
    if (shown) checkMapping(*shown, options);
    simulator.set(surveySettings());
    // And the fuel's range, as that of the smoke's colour.
    simulator.set({{"darg", numberOf(GridChannels::ChFuel)}});
    Render render(stage);
    render.beginFrame(options.frame);
    // The fuel's range was measured as that of the smoke's colour, which no look takes from the fuel.
    simulator.values.erase("darg");

    ZorvaneFrameData* frame = simulator.currentFrame();
    // A read that runs short of memory fails as if the file were damaged.
    if (!frame && shown && hasRunShort())
        throw std::runtime_error("cannot read " + *shown + ": " + describeShortage(stage));
    if (!frame) throw std::runtime_error(whyNoFrame(shown, simulator.frameLoader.lastErrorCode, options));
    const std::string file = shown.value_or(options.cache);
    const Transform cellsToWorld =
        frame->transform.inverse().then(simulator.node.objectTransform(stage.scene.time));
    std::vector<CacheParticles> particles = findParticles(*frame, cellsToWorld);
    if (frame->resolution.cellCount() == 0 && particles.empty())
        throw std::runtime_error(file + " holds no grid and no particles");
    const ChannelRange smoke = simulator.channelRanges[RampSource::opacity],
                       temperature = simulator.channelRanges[RampSource::emission];
    const bool isLiquid = holdsLiquid(*frame, smoke, temperature);
    return {render.bounds(),
            frame->resolution,
            smoke,
            temperature,
            simulator.channelRanges[RampSource::diffuse],
            isVdb(file) ? findMappedLevelSet(file, mappingOf(options)) : std::nullopt,
            std::move(particles),
            describeRanges(*frame,
                           {{GridChannels::ChSmoke, "smoke", smoke},
                            {GridChannels::ChT, isLiquid ? "liquid" : "temperature", temperature}},
                           isVdb(file) ? mappingOf(options) : std::vector<MappedGrid>()),
            isLiquid};
}

/// The number that the user gives the parameter, or else the look, or else nothing.
std::optional<double> numberInEffect(const StagedSimulator& simulator, const Options& options,
                                     const std::string& name) {
    for (const ParameterTable* table : {&options.parameters, &simulator.values}) {
        const auto held = table->find(name);
        if (held == table->end()) continue;
        const double* number = std::get_if<double>(&held->second);
        return number ? std::optional(*number) : std::nullopt;
    }
    return std::nullopt;
}

void chooseLook(Stage& stage, StagedSimulator& simulator, const Survey& found, const Options& options) {
    // A cache of particles alone still has a grid of one empty cell.
    if (!found.particles.empty() && !gridShows(found)) {
        simulator.node.hidden = true;
        return;
    }
    // Heat haze covers its whole box, and shows only what lies behind it, bent.
    if (numberInEffect(simulator, options, "rendMode") == numberOf(RenderMode::heatHaze))
        stage.renderer.world.background = gridPaperColor;
    // A level set holds distances to its surface, positive outside: as smoke it would fill its whole box.
    if (found.levelSet) return lookLikeSurface(simulator, *found.levelSet);

    const bool hasSmoke = highest(found.smoke) > 0.0f;
    // The densest smoke and the hottest fire would be this deep across the whole grid. Most of a plume is far
    // thinner than its source, but a single cell should still let some light in.
    constexpr float smokeDepth = 400.0f, fireDepth = 60.0f, deepestCell = 4.0f;
    const float cellsAcross = maxComponent(found.resolution.toVector());
    const float extinction = std::min(smokeDepth / cellsAcross, deepestCell);
    lookLikeSmoke(simulator, Color(0.7f), hasSmoke ? extinction / highest(found.smoke) : 0.0f);
    simulator.set({{"earg", 0.0}});

    // Temperatures come in kelvins, or on a scale that starts near 0. Warm air does not glow.
    constexpr float coldestKelvins = 200.0f, glowingKelvins = 800.0f;
    const bool isOnlyWarm =
        found.temperature.lower > coldestKelvins && highest(found.temperature) < glowingKelvins;
    if (found.temperature.range > 0.0f && !(hasSmoke && isOnlyWarm))
        lookLikeFire(simulator, fireDepth / cellsAcross);

    // The fire stays beneath, for another render mode to show.
    if (!found.isLiquid) return;
    lookLikeLiquid(simulator);
    if (numberInEffect(simulator, options, "rendMode") != numberOf(RenderMode::isosurface)) return;
    dressAsWater(stage, simulator);
    stage.renderer.world.background = roomColor;
}

/// An isosurface shows where the channel that "sarg" names passes "surflevel": that of a liquid, or the
/// middle of the temperature's range, or of the smoke's.
std::string surfaceThatWouldShow(const Survey& found, const StagedSimulator& simulator,
                                 const Options& options) {
    const auto inEffect = [&](const char* name) { return numberInEffect(simulator, options, name); };
    if (inEffect("rendMode") != numberOf(RenderMode::isosurface) || found.levelSet) return {};
    const auto middle = [](const ChannelRange& values) { return values.lower + 0.5 * values.range; };
    int channel = GridChannels::ChT;
    double level = found.isLiquid ? liquidSurface : middle(found.temperature);
    if (!(found.temperature.range > 0.0f)) {
        if (!(found.smoke.range > 0.0f)) return {};
        channel = GridChannels::ChSmoke;
        level = middle(found.smoke);
    }
    if (inEffect("sarg") == channel && inEffect("surflevel") == level) return {};
    char settings[96];
    std::snprintf(settings, sizeof settings, "--set sarg=%d --set surflevel=%g", channel, level);
    return std::string("an isosurface shows where the channel that sarg names passes surflevel, as with ") +
           settings;
}

/// The settings that show what the cache holds, for when nothing shows with the chosen look.
std::string whatWouldShow(const Survey& found, const StagedSimulator& simulator, const Options& options) {
    if (std::string surface = surfaceThatWouldShow(found, simulator, options); !surface.empty())
        return surface;
    // A cache of fuel alone, without smoke, would otherwise show nothing.
    const bool isOnlyFuel = !found.levelSet && !(highest(found.smoke) > 0.0f) && highest(found.fuel) > 0.0f;
    if (isOnlyFuel && !options.parameters.contains("targ"))
        return "its fuel shows as smoke with --set targ=" + std::to_string(GridChannels::ChFuel);
    return {};
}

void lightAndFrame(Renderer& renderer, const Box& bounds) {
    renderer.world.lamps = {Lamp::directional({-0.7f, -0.5f, 0.8f}, {1.15f, 1.05f, 0.9f})};
    addAmbientLight(renderer, {0.05f, 0.06f, 0.08f});

    constexpr float fov = 0.5f, margin = 1.04f;
    const Vector back = normalize(Vector(0.3f, -1.0f, 0.15f));
    aimCamera(renderer, bounds.center() + back, bounds.center(), fov);
    const RuxUtils::CameraRecord& camera = renderer.camera;
    const float slopeX = std::tan(fov / 2) / margin;
    const float slopeY =
        slopeX * static_cast<float>(camera.imageHeight) / static_cast<float>(camera.imageWidth);
    float distance = 0.0f;
    for (int corner = 0; corner < 8; ++corner) {
        const Vector seen =
            camera.placement.inverse().transformVector(bounds.corner(corner) - bounds.center());
        distance =
            std::max(distance, seen.z + std::max(std::abs(seen.x) / slopeX, std::abs(seen.y) / slopeY));
    }
    renderer.camera.placement.offset = bounds.center() + back * distance;
    // A horizon far beyond a small grid would cost the ray's direction its precision.
    renderer.world.horizon = 4.0f * distance;
}

} // namespace

std::string buildCacheScene(Stage& stage, const Options& options) {
    StagedSimulator& simulator = stage.addSimulator(options.cache);
    if (isVdb(options.cache)) {
        stage.library.zorRuxoInitCacheIO(CacheIO::openVdbLibrary, nullptr, nullptr);
        simulator.set({{"usrchmap", customaryGridNames}});
        // By custom these files have y upwards. "ifyz" would turn them the other way, onto their heads.
        simulator.node.setTransform(0, Transform::rotation({1, 0, 0}, pi / 2));
    }
    const ParameterTable ownSettings = simulator.values;
    const Survey found = survey(stage, simulator, options);
    takeBackSettings(simulator, options.parameters, ownSettings);
    chooseLook(stage, simulator, found, options);
    showParticles(stage, simulator, found.particles);
    lightAndFrame(stage.renderer, shownBounds(found));
    const std::string advice = whatWouldShow(found, simulator, options);
    if (found.ranges.empty() || advice.empty()) return found.ranges + advice;
    return found.ranges + "; " + advice;
}

} // namespace standin
