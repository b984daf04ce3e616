/*
 * Finds the settings that leave the picture as it is, and words a line for the user about each. It
 * works in two steps around the moment the settings are applied: `settingsInEffect` notes
 * beforehand which values the simulators hold already, and `idleSettings` takes that list
 * afterwards, when the stage and the render can tell what the scene lacks. The helpers between
 * them return a `Reason`, which is empty when the setting may act. Nothing is kept between calls.
 */
#include "standin/preview/setting_review.h"

#include "cache/frame/frame_data.h"
#include "foundation/zorutils/frame_file_name.h"
#include "platform/simulator/render_mode.h"
#include "standin/preview/settable_parameters.h"
#include "standin/preview/vdb_contents.h"

#include <algorithm>
#include <cstdio>
#include <optional>

namespace standin {
namespace {

using Reason = std::optional<std::string>;

/// The parameters that name the simulator's maps.
constexpr const char* mapNames[] = {"etxt", "dtxt", "ttxt", "stex", "ettxt", "displ2"};

// One simulator that fits is enough, so a setting that acts on one of several is not called idle.
// A stage without simulators gives false.
bool anySimulator(Stage& stage, const auto& holds) {
    return std::ranges::any_of(stage.simulators, holds);
}

// Goes by the frame token in the path alone; the files themselves are not looked at.
bool showsPattern(Stage& stage) {
    return anySimulator(
        stage, [](StagedSimulator& simulator) { return hasFrameToken(simulator.cachePath.c_str()); });
}

// The switch is asked first, since velocities make no difference while motion blur is off.
Reason withoutMotionBlur(Stage& stage) {
    if (!stage.renderer.sequence.settings.motionBlur.on)
        return "it acts on motion blur, which the preview gives only to the motion scene";
    // The X component stands for the whole velocity. A simulator without a current frame counts as
    // having none.
    const auto hasVelocities = [](StagedSimulator& simulator) {
        const ZorvaneFrameData* frame = simulator.currentFrame();
        return frame && frame->hasChannel(GridChannels::ChVelX);
    };
    if (!anySimulator(stage, hasVelocities)) return "motion blur needs velocities, and the cache has none";
    return std::nullopt;
}

// This is why earg itself has `Need::nothing` in the table: setting it is what makes fire show.
bool showsFire(Stage& stage) {
    return anySimulator(stage, [](StagedSimulator& simulator) { return simulator.isOn("earg"); });
}

// The lights that the render holds decide. What follows only picks the wording, starting with the
// cause that must be mended first.
Reason withoutFireLights(Stage& stage, const Render& render) {
    if (!render.fireLights().empty()) return std::nullopt;
    if (!showsFire(stage)) return "it acts on the fire's lights, and nothing here shows fire";
    if (!anySimulator(stage, [](StagedSimulator& simulator) { return simulator.isOn("al_enable"); }))
        return "it acts on the fire's lights, which need al_enable=1";
    // Fire and al_enable were each asked of any simulator, so they may be on in two different ones
    // and still give no lights.
    return "it acts on the fire's lights, and there are none here";
}

// An empty `map` asks for a map in any of the slots in `mapNames`.
Reason withoutMap(Stage& stage, std::string_view map) {
    const auto hasMap = [&](StagedSimulator& simulator) {
        // The view need not end in a null character, so it is copied into a string before it is
        // passed on as a C string.
        if (!map.empty()) return simulator.getTexmap(std::string(map).c_str()) != nullptr;
        return std::ranges::any_of(mapNames, [&](const char* name) { return simulator.getTexmap(name); });
    };
    if (anySimulator(stage, hasMap)) return std::nullopt;
    if (map.empty()) return "it acts on maps, which the command line cannot give";
    return "it needs a map in " + std::string(map) + ", which the command line cannot give";
}

// The missing map is reported first, because displacement=1 would not help without it.
Reason withoutDisplacement(Stage& stage) {
    if (Reason noMap = withoutMap(stage, "displ2")) return noMap;
    // Both must hold in the same simulator: a map in one and the switch in another displace
    // nothing.
    const auto displaces = [](StagedSimulator& simulator) {
        return simulator.isOn("displacement") && simulator.getTexmap("displ2");
    };
    if (!anySimulator(stage, displaces)) return "it needs displacement=1";
    return std::nullopt;
}

bool rendersIn(Stage& stage, std::initializer_list<RenderMode> modes) {
    return anySimulator(stage, [&](StagedSimulator& simulator) {
        return std::ranges::find(modes, renderModeOf(simulator)) != modes.end();
    });
}

/// Why the parameter changes nothing in the picture, or nothing when it may.
Reason whyIdle(const SettableParameter& parameter, Stage& stage, const Render& render) {
    // A hidden node stands for a simulator whose grid is not drawn.
    const auto showsGrid = [](StagedSimulator& simulator) { return !simulator.node.hidden; };
    if (parameter.group.showsGrid && !anySimulator(stage, showsGrid))
        return "it acts on the grid, and only particles show here";
    // `need()` gives the row's own need before the group's, so al_enable asks for fire where its
    // neighbours ask for lights.
    switch (parameter.need()) {
    case Need::nothing: return std::nullopt;
    case Need::pattern:
        if (showsPattern(stage)) return std::nullopt;
        return "it acts on a pattern of frame files, such as smoke_####.tuv";
    case Need::patternOrMotionBlur:
        // `withoutMotionBlur` returns a reason against it, so `!` means that motion blur does act.
        // Either use is enough for play_speed.
        if (showsPattern(stage) || !withoutMotionBlur(stage)) return std::nullopt;
        return "it acts on a pattern of frame files, and on motion blur, which the picture has none of";
    case Need::motionBlur: return withoutMotionBlur(stage);
    case Need::fire:
        if (showsFire(stage)) return std::nullopt;
        return "nothing here shows fire";
    case Need::fireLights: return withoutFireLights(stage, render);
    case Need::displacementMap: return withoutMap(stage, "displ2");
    case Need::displacement: return withoutDisplacement(stage);
    case Need::map: return withoutMap(stage, parameter.map);
    case Need::cutter:
        if (anySimulator(stage, [](StagedSimulator& simulator) { return simulator.getCount("gizmo") > 0; }))
            return std::nullopt;
        return "it needs a cutter node in gizmo, which the command line cannot give";
    case Need::heatHaze:
        if (rendersIn(stage, {RenderMode::heatHaze})) return std::nullopt;
        return "it acts only on heat haze (rendMode=2)";
    case Need::surface:
        // Here too, no reason against displacement means that some simulator displaces its
        // surface.
        if (rendersIn(stage, {RenderMode::heatHaze, RenderMode::isosurface}) || !withoutDisplacement(stage))
            return std::nullopt;
        return "it acts on an isosurface (rendMode=3), on heat haze (rendMode=2) and on displacement";
    case Need::depthChannel: return "it writes the depth channel, which the preview does not save";
    case Need::unread: return "the library does not read it";
    }
    // Reached only by a need that is none of the enumerators.
    return std::nullopt;
}

// The type held picks the overload of `judge`. Anything else, such as text, has no rule to break
// and counts as taken.
bool isTaken(const SettableParameter& parameter, const ParameterValue& value) {
    if (const double* number = std::get_if<double>(&value)) return !parameter.judge(*number);
    if (const Point3* xyz = std::get_if<Point3>(&value)) return !parameter.judge(xyz->x, xyz->y, xyz->z);
    return true;
}

/// What the library reads for the parameter: its value, or 0 when it has none.
ParameterValue heldValue(const StagedSimulator& simulator, const std::string& name,
                         const ParameterValue& like) {
    // The zero takes the type of `like`, because variants that hold different types never compare
    // equal: an unset triple must become 0,0,0 to match a given 0,0,0.
    const auto held = simulator.values.find(name);
    if (held != simulator.values.end()) return held->second;
    return std::holds_alternative<Point3>(like) ? ParameterValue(Point3(0.0f)) : ParameterValue(0.0);
}

/// Such as "0.5" or "0.5,0.5,0.5".
std::string shownValue(const ParameterValue& value) {
    // Starts empty, so a value that is neither a number nor a triple gives an empty text. Three
    // numbers of six digits with their signs and exponents fit.
    char text[64] = "";
    if (const double* number = std::get_if<double>(&value)) std::snprintf(text, sizeof text, "%g", *number);
    if (const Point3* xyz = std::get_if<Point3>(&value))
        std::snprintf(text, sizeof text, "%g,%g,%g", xyz->x, xyz->y, xyz->z);
    return text;
}

/// The grids of the file that holds the frame, by name; nothing when the file cannot tell.
std::optional<std::vector<std::string>> namesOfGrids(const ZorvaneFrameData& frame) {
    const std::string path = frame.path.ptr();
    // Nothing returned is not the same as an empty list: it sends the caller to the frame's
    // channels, while an empty list means that the file holds no grids.
    if (getFileExtension(path.c_str()) != "vdb") return std::nullopt;
    const std::optional<std::vector<VdbGridSummary>> grids = describeVdbGrids(path, {});
    if (!grids) return std::nullopt;
    std::vector<std::string> names;
    for (const VdbGridSummary& grid : *grids) names.push_back(grid.name);
    return names;
}

/// The names that `mapping` gives grids which the frame's file does not hold, each once. A Tuvo file gives
/// its grids names of its own, which fill a channel where the file holds them.
std::vector<std::string> unheldGrids(const ZorvaneFrameData& frame, const std::string& mapping) {
    const std::optional<std::vector<std::string>> held = namesOfGrids(frame);
    std::vector<std::string> unheld;
    for (const MappedGrid& grid : mappedGrids(mapping)) {
        // Without a list of names, a grid counts as held when the channel it is mapped to is
        // filled in the frame.
        const bool isHeld =
            held ? std::ranges::find(*held, grid.name) != held->end() : frame.hasChannel(grid.channel);
        // One grid may be mapped to several channels. The search keeps it to one mention, in the
        // order of the mapping.
        if (!isHeld && std::ranges::find(unheld, grid.name) == unheld.end()) unheld.push_back(grid.name);
    }
    return unheld;
}

/// A line for the grids that the user's mapping names and the shown file does not hold, which leave their
/// channels empty.
Reason withoutMappedGrids(Stage& stage, const std::string& mapping) {
    // Reports the first simulator whose file lacks a grid and stops there. Those without a frame
    // are passed over, as they have no file to compare.
    for (StagedSimulator& simulator : stage.simulators) {
        const ZorvaneFrameData* frame = simulator.currentFrame();
        if (!frame) continue;
        const std::vector<std::string> unheld = unheldGrids(*frame, mapping);
        if (unheld.empty()) continue;
        std::string names;
        // Joins the quoted names as a sentence would: "a", then "a" or "b", then "a", "b" or "c".
        // The first test comes before the last, so a single name gets no "or".
        for (size_t name = 0; name < unheld.size(); ++name)
            names += (name == 0 ? "\"" : name + 1 == unheld.size() ? " or \"" : ", \"") + unheld[name] + '"';
        return std::string(frame->path.ptr()) + " holds no grid named " + names + ", which the mapping names";
    }
    return std::nullopt;
}

} // namespace

// Must run before the given values are set on the simulators, or it would find them all in effect.
std::vector<std::string> settingsInEffect(const ParameterTable& given, Stage& stage) {
    std::vector<std::string> names;
    // `all_of` holds for an empty range, so without this every setting would be listed as in
    // effect.
    if (stage.simulators.empty()) return names;
    for (const auto& [name, value] : given) {
        const auto holds = [&](const StagedSimulator& simulator) {
            // Exact equality, with an unset parameter read as 0: bounces=0 is in effect where
            // bounces was never set.
            return heldValue(simulator, name, value) == value;
        };
        // All must hold the value already, since a change in one simulator can change the picture.
        if (std::ranges::all_of(stage.simulators, holds)) names.push_back(name);
    }
    return names;
}

// `inEffect` must come from before the settings were applied, while `stage` and `render` are read
// as they stand after it. Each setting gives at most one line.
std::vector<std::string> idleSettings(const ParameterTable& given, std::span<const std::string> inEffect,
                                      Stage& stage, const Render& render) {
    std::vector<std::string> lines;
    for (const auto& [name, value] : given) {
        // The channel mapping has no row in the table, so it is handled before the lookup, which
        // would skip it. Its value must hold text, or `std::get` throws.
        if (name == "usrchmap") {
            if (Reason unheld = withoutMappedGrids(stage, std::get<std::string>(value)))
                lines.push_back(std::move(*unheld));
            continue;
        }
        const SettableParameter* parameter = findSettableParameter(name);
        // A name without a row or a value that the row refuses gets no line here, as neither can
        // be judged for its effect.
        if (!parameter || !isTaken(*parameter, value)) continue;
        // What the scene lacks is told before a value that was there already: mbmult without
        // motion blur is idle whatever its value, and the lack is the more useful thing to know.
        if (const Reason reason = whyIdle(*parameter, stage, render))
            lines.push_back(name + " changes nothing here: " + *reason);
        else if (std::ranges::find(inEffect, name) != inEffect.end())
            lines.push_back(name + " changes nothing here: it is " + shownValue(value) + " already");
    }
    return lines;
}

} // namespace standin
