#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace standin {

/// What a parameter needs, besides a value of its own, to change a picture.
enum class Need : uint8_t {
    nothing,
    /// A pattern of frame files.
    pattern,
    /// A pattern of frame files, or motion blur with velocities, which it scales.
    patternOrMotionBlur,
    /// Motion blur, and velocities in the cache.
    motionBlur,
    /// A simulator that shows fire.
    fire,
    /// The fire's lights, which need fire and "al_enable".
    fireLights,
    /// A map in "displ2".
    displacementMap,
    /// That map, with "displacement" on.
    displacement,
    /// The map that the parameter names, or any map when it names none.
    map,
    /// A node in "gizmo".
    cutter,
    /// "rendMode" 2.
    heatHaze,
    /// An isosurface, heat haze or displacement.
    surface,
    /// A depth channel, which the preview does not save.
    depthChannel,
    /// Nothing: the library does not read it.
    unread,
};

/// What the parameters of a group act on, and what they need unless they say otherwise.
struct ParameterGroup {
    std::string_view heading;
    Need need;
    /// Whether the parameters act only on how the grid is shown, which a cache of particles alone does not.
    bool showsGrid = false;
};

enum class ValueKind : uint8_t { number, wholeNumber, onOff, choice, triple };

/// The values that a number, or each of a triple's, can take.
struct Bounds {
    double least, most;
    /// Whether `least` itself lies outside.
    bool aboveLeast = false;
};

/// A parameter of the simulator that the preview's command line can set.
struct SettableParameter {
    std::string_view name;
    const ParameterGroup& group;
    ValueKind kind = ValueKind::number;
    /// For a choice: how many there are, numbered from 0, and what they stand for.
    int choices = 0;
    std::string_view meanings = {};
    /// The map that the parameter acts through, with `Need::map`.
    std::string_view map = {};
    /// Replaces the group's.
    std::optional<Need> ownNeed = std::nullopt;
    /// For a number, a whole number or a triple; any value when none.
    std::optional<Bounds> bounds = std::nullopt;

    Need need() const { return ownNeed.value_or(group.need); }
    /// A line for the user when the parameter takes no such value.
    std::optional<std::string> judge(double value) const;
    std::optional<std::string> judge(float x, float y, float z) const;
};

/// Null for a name that the command line cannot set.
const SettableParameter* findSettableParameter(std::string_view name);

/// The names of the parameters under the headings of their groups, X,Y,Z ones marked with "*".
std::string listSettableParameters();

} // namespace standin
