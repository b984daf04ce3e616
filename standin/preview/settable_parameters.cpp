/*
 * Keeps one table of the simulator parameters that can be set by name, and answers from it what
 * values each takes, what it needs and how the help lists it. A caller looks a name up with
 * `findSettableParameter`, has the row `judge` a value, and reads its need to learn whether the
 * value can show. The help is built by walking the same rows, so a new row reaches the lookup, the
 * judging and the help at once. The table is constant, so the pointers and references into it stay
 * good and calls may come in any order.
 */
#include "standin/preview/settable_parameters.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <span>
#include <utility>
#include <vector>

namespace standin {
namespace {

// As `most`, this leaves a range open upwards, and the messages then name only its lower end.
constexpr double infinity = std::numeric_limits<double>::infinity();

// The simulator's parameters that a command line can give: all but its maps, nodes and channel mapping.
constexpr ParameterGroup playback{"playback, of a pattern of frame files", Need::pattern};
constexpr ParameterGroup grids{"the grids as they are read", Need::nothing};
// The `true` here and below is `showsGrid`: where every simulator hides its grid, such a parameter
// is reported as idle before its need is looked at.
constexpr ParameterGroup marching{"marching", Need::nothing, true};
constexpr ParameterGroup smoke{"smoke", Need::nothing, true};
constexpr ParameterGroup fire{"fire", Need::fire, true};
constexpr ParameterGroup surface{"isosurface (rendMode 3) and heat haze (rendMode 2)", Need::surface, true};
constexpr ParameterGroup lighting{"lighting", Need::nothing, true};
// The row of al_enable replaces this need with `Need::fire`, since the switch cannot wait for the
// lights that it turns on.
constexpr ParameterGroup fireLights{"the fire's lights, with al_enable=1", Need::fireLights, true};
constexpr ParameterGroup motionBlur{"motion blur, of a cache with velocities; only the motion scene has it",
                                    Need::motionBlur, true};
// The switch itself, "displacement", asks only for the map, as its row says.
constexpr ParameterGroup displacement{"displacement, by a map; only the motion scene has one",
                                      Need::displacement, true};
// A row that names a map needs that one; usebias and bias name none, so a map in any slot will do.
constexpr ParameterGroup maps{"maps, which the command line cannot give", Need::map, true};
constexpr ParameterGroup cutter{"the cutter, a node that only the liquid scene has", Need::cutter, true};
// No scene meets this need, nor the next group's: the review gives a reason for their parameters
// whatever the stage holds.
constexpr ParameterGroup output{"render elements, which the preview does not save", Need::depthChannel};
constexpr ParameterGroup unread{"not read by the library", Need::unread};

using enum ValueKind;

// The help lists the groups in this order, so the parameters of each stand together.
constexpr SettableParameter parameters[] = {
    {"animmode", playback, choice, 3, "0 linear, 1 the fixed frame t2f or 2 a loop"},
    {"frmblend", playback, wholeNumber},
    {"inplength", playback, wholeNumber},
    {"inpoffset", playback, wholeNumber},
    {"loadnearest", playback, onOff},
    {"loopjnt", playback, wholeNumber},
    {"play_speed", playback, number, 0, {}, {}, Need::patternOrMotionBlur},
    {"playat", playback, wholeNumber},
    {"t2f", playback},

    {"ifyz", grids, onOff},
    {"enablesmoothfuel", grids, onOff},
    {"enablesmoothsmoke", grids, onOff},
    {"enablesmoothtemp", grids, onOff},
    {"enablesmoothuvw", grids, onOff},
    {"enablesmoothvel", grids, onOff},
    {"smoothfuel", grids, triple},
    {"smoothsmoke", grids, triple},
    {"smoothtemp", grids, triple},
    {"smoothuvw", grids, triple},
    {"smoothvel", grids, triple},

    {"rendMode", marching, choice, 4, "0 atmospheric, 1 primitive, 2 heat haze or 3 isosurface"},
    // A step of 0 would not move along the ray.
    {.name = "rendstep", .group = marching, .kind = wholeNumber, .bounds = Bounds{1, infinity}},
    {.name = "rendshadstep", .group = marching, .kind = wholeNumber, .bounds = Bounds{1, infinity}},
    {"sampler", marching, choice, 3, "0 nearest, 1 trilinear or 2 quadratic B-spline"},
    {"jitter", marching, onOff},
    {.name = "skiptransp", .group = marching, .bounds = Bounds{0, 1}},
    {.name = "stoptransp", .group = marching, .bounds = Bounds{0, 1}},
    {"transpmode", marching, onOff},
    {"borderFade", marching},
    {"optvolpass", marching, wholeNumber},
    {"pmprimary", marching, onOff},
    {"pmbounces", marching, onOff},

    {"darg", smoke, wholeNumber},
    {"targ", smoke, wholeNumber},
    {.name = "simple_color", .group = smoke, .kind = triple, .bounds = Bounds{0, 1}},
    {.name = "smoketransp", .group = smoke, .bounds = Bounds{0, 1}},
    {"difmul", smoke},

    {"earg", fire, wholeNumber, 0, {}, {}, Need::nothing},
    {"fire_opacity_mode", fire, choice, 3, "0 the smoke's, 1 none or 2 the fire's own"},
    {"transfown", fire},

    {"sarg", surface, wholeNumber},
    {"surflevel", surface},
    {"solidbelow", surface, onOff},
    {"hhfactor", surface, number, 0, {}, {}, Need::heatHaze},

    {"lightcache", lighting, onOff},
    // The library keeps it within these.
    {.name = "subred", .group = lighting, .bounds = Bounds{0, 0.999}},
    {"noscatter", lighting, choice, 4,
     "0 ray-traced, 1 off, 2 approximated in the volume's own shadow or 3 in all its shadows"},
    {"bounces", lighting, wholeNumber},
    {"brdfscatter", lighting},
    {"brdfscatternogi", lighting},
    {"transfext", lighting},
    {"shad_strength", lighting},

    {"al_enable", fireLights, onOff, 0, {}, {}, Need::fire},
    {"persistlights", fireLights, onOff},
    {"lightsmult", fireLights},
    {"lightsmultself", fireLights},
    {"radmult", fireLights},
    {"al_decay", fireLights, choice, 3, "0 none, 1 inverse or 2 inverse square"},
    {"al_cutoff", fireLights},
    {"subdivs", fireLights, wholeNumber},
    {"csubdivs", fireLights, wholeNumber},
    {"gisubdivs", fireLights, wholeNumber},
    {"selfshadow", fireLights, choice, 3, "0 none, 1 traced or 2 grid-based"},
    // A share of the cells, by which the library divides.
    {.name = "gridreduct", .group = fireLights, .bounds = Bounds{0, infinity, true}},
    {"self_illum_map_min_pow", fireLights},

    {"mbmult", motionBlur},
    {"mbgrid", motionBlur, onOff},
    {"mbsmooth", motionBlur, wholeNumber},

    {"displacement", displacement, onOff, 0, {}, {}, Need::displacementMap},
    {"displmul", displacement},
    {"displ2d", displacement, choice, 4,
     "0 along the gradient, 1 along the surface's normal, 2 by the map's vector at the surface or 3 by that "
     "at the sample"},

    {"mod_d", maps, onOff, 0, {}, "dtxt"},
    {"mod_e", maps, onOff, 0, {}, "etxt"},
    {"mod_t", maps, onOff, 0, {}, "ttxt"},
    {"mod_et", maps, choice, 3, "0 none, 1 times its map or 2 from its map", "ettxt"},
    {"emult", maps, number, 0, {}, "etxt"},
    {"etmult", maps, number, 0, {}, "ettxt"},
    {"usebias", maps, onOff},
    {"bias", maps},

    {"usegizmo", cutter, onOff},
    {"invgizmo", cutter, onOff},

    {"volzdepth", output, onOff},

    {"fadebylevel", unread},
    {"displfade", unread},
    {"fadebyvel", unread},
    {"displvelfade", unread},
    {"usefadeobj", unread},
    {"displgeomfade", unread},
    {"volnorm", unread},
};

// Cutting towards zero leaves -3 as it is but turns -2.5 into -2. A NaN equals nothing, so it is
// not whole.
bool isWhole(double value) {
    return value == std::trunc(value);
}

// Six significant digits at most: 0.999 stays "0.999", while 1234567 becomes "1.23457e+06". The
// longest such text fits the buffer with room to spare.
std::string shown(double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%g", value);
    return text;
}

/// The words of `names`, after `heading`, in indented lines.
std::string wrapped(std::string_view heading, const std::vector<std::string>& names) {
    constexpr size_t width = 96;
    // Three spaces here and the one put before each name indent the names by four.
    std::string text = "  " + std::string(heading) + ":\n", line = "   ";
    for (const std::string& name : names) {
        // The space before the name is not in this sum, hence `>=`: a line of 90 takes a name of 5
        // and is then 96 long, but a name of 6 starts the next line.
        if (line.size() + name.size() >= width) text += std::exchange(line, "   ") + '\n';
        (line += ' ') += name;
    }
    // The last line is still in `line`, since the loop moves a line to `text` only when another
    // name needs the room.
    return text + line + '\n';
}

// The upper end belongs to the range, the lower one unless `aboveLeast`. A NaN fails the
// comparisons and so lies outside.
bool isWithin(const Bounds& bounds, double value) {
    return (bounds.aboveLeast ? value > bounds.least : value >= bounds.least) && value <= bounds.most;
}

/// Such as "0 to 1", "from 1" or "above 0".
std::string shownBounds(const Bounds& bounds) {
    if (bounds.most == infinity) return (bounds.aboveLeast ? "above " : "from ") + shown(bounds.least);
    // With both ends given and the lower one left out, {0, 1, true} reads "above 0 up to 1".
    return (bounds.aboveLeast ? "above " + shown(bounds.least) + " up" : shown(bounds.least)) + " to " +
           shown(bounds.most);
}

} // namespace

// One component outside is enough to refuse all three, and a row without bounds takes any.
std::optional<std::string> SettableParameter::judge(float x, float y, float z) const {
    if (!bounds || (isWithin(*bounds, x) && isWithin(*bounds, y) && isWithin(*bounds, z)))
        return std::nullopt;
    // An open range brings its own "from" or "above", so "from" is added only to a closed one:
    // "simple_color takes X,Y,Z from 0 to 1 each, not 0,0.5,2".
    return std::string(name) + " takes X,Y,Z " + (bounds->most == infinity ? "" : "from ") +
           shownBounds(*bounds) + " each, not " + shown(x) + ',' + shown(y) + ',' + shown(z);
}

// The bounds come first, then the rule of the kind. No value returned means that the parameter
// takes what was given.
std::optional<std::string> SettableParameter::judge(double value) const {
    const std::string given = ", not " + shown(value);
    // The library reads a whole number without its fraction.
    const double read = kind == wholeNumber ? std::trunc(value) : value;
    // For a whole number the cut value is tested: rendstep=0.5 would be read as 0 and is refused
    // here, while 1.5 passes as 1 and is refused below for its fraction.
    if (bounds && !isWithin(*bounds, read)) {
        // The noun makes the sentence read well: "rendstep takes whole numbers from 1",
        // "gridreduct takes numbers above 0", but "skiptransp takes 0 to 1".
        const std::string numbers = kind == wholeNumber        ? "whole numbers "
                                    : bounds->most == infinity ? "numbers "
                                                               : "";
        return std::string(name) + " takes " + numbers + shownBounds(*bounds) + given;
    }
    switch (kind) {
    case onOff:
        if (value == 0.0 || value == 1.0) return std::nullopt;
        return std::string(name) + " takes 0 for off or 1 for on" + given;
    case choice:
        // Choices count from 0, so animmode with its 3 takes 0, 1 and 2.
        if (isWhole(value) && value >= 0.0 && value < choices) return std::nullopt;
        return std::string(name) + " takes " + std::string(meanings) + given;
    case wholeNumber:
        if (isWhole(value)) return std::nullopt;
        // This line tells what would be read instead of repeating the refusal: "sarg takes whole
        // numbers, and reads 2.7 as 2".
        return std::string(name) + " takes whole numbers, and reads " + shown(value) + " as " +
               shown(std::trunc(value));
    // These kinds have no rule beyond the bounds tested above.
    case number:
    case triple: return std::nullopt;
    }
    // Reached only by a kind that is none of the enumerators.
    return std::nullopt;
}

// The name must match exactly, capitals included: "rendMode" is found and "rendmode" is not.
const SettableParameter* findSettableParameter(std::string_view name) {
    const auto found = std::ranges::find(parameters, name, &SettableParameter::name);
    // The array's iterators are pointers, so the row found can be returned as it is.
    return found == std::end(parameters) ? nullptr : found;
}

std::string listSettableParameters() {
    std::string text;
    // The step is missing on purpose: the body moves `group` to the end of its run, which holds at
    // least the row it started from.
    for (auto group = std::begin(parameters); group != std::end(parameters);) {
        const ParameterGroup& heading = group->group;
        // Groups are told apart by address, not by heading. A row placed away from its group would
        // start a second run, and the heading would be listed twice.
        const auto end = std::find_if(group, std::end(parameters), [&](const SettableParameter& parameter) {
            return &parameter.group != &heading;
        });
        std::vector<std::string> names;
        for (const SettableParameter& parameter : std::span(group, end))
            names.push_back(std::string(parameter.name) + (parameter.kind == triple ? "*" : ""));
        // Sorts only the copies, by character code, so capitals come first: "rendMode" stands
        // before "rendshadstep".
        std::ranges::sort(names);
        text += wrapped(heading.heading, names);
        group = end;
    }
    return text;
}

} // namespace standin
