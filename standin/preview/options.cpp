/*
 * Turns the command line into `Options`, or throws with a line for the user. `Options::parse`
 * walks the arguments once and hands those that start with "-" to `parseOption`, which checks each
 * value by itself. Options may come in any order, so what they mean together waits for
 * `checkTogether`, after the walk. Refusals made here go through `refuse`, while values that a
 * parameter merely does not take become notes and let the run go on. `Options::usage` builds its
 * lists from the same scenes and parameters that the parser looks names up in.
 */
#include "standin/preview/options.h"

#include "foundation/zorutils/frame_file_name.h"
#include "standin/preview/gallery/gallery.h"
#include "standin/preview/mapping_text.h"
#include "standin/preview/png_file.h"
#include "standin/preview/settable_parameters.h"

#include <charconv>
#include <stdexcept>
#include <thread>

namespace standin {
namespace {

constexpr int largestSide = 8192;
constexpr int mostThreads = 1024;
/// Keeps the time in ticks within 32 bits.
constexpr int furthestFrame = 1'000'000;

// Never returns, which the callers count on: `parseNumber`, for one, reads its optional right
// after the test.
[[noreturn]] void refuse(const std::string& reason) {
    throw std::runtime_error(reason + " (see --help)");
}

std::string inQuotes(std::string_view text) {
    return '"' + std::string(text) + '"';
}

/// Takes what stands before the first `separator`, or everything, off `text`.
std::string_view takeField(std::string_view& text, char separator) {
    // Without a separator the field is the whole text, and `min` keeps the removal from running
    // past the end. "a=b=c" gives "a" and leaves "b=c". Both "5," and "5" leave an empty rest, so
    // a caller that cares about the difference has to count separators.
    const std::string_view field = text.substr(0, text.find(separator));
    text.remove_prefix(std::min(field.size() + 1, text.size()));
    return field;
}

template <typename Number>
std::optional<Number> readNumber(std::string_view text) {
    Number number{};
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
    // The number must fill the whole text, so "12px" and an empty text fail. `from_chars` also
    // reads "inf" and "nan" into a floating-point number, and `isfinite` turns those away.
    if (error != std::errc() || end != text.data() + text.size() || !std::isfinite(number))
        return std::nullopt;
    return number;
}

template <typename Number>
Number parseNumber(std::string_view text, std::string_view what) {
    const std::optional<Number> number = readNumber<Number>(text);
    if (!number) refuse(std::string(what) + " needs a number, not " + inQuotes(text));
    return *number;
}

/// Digits, after a "-" or not.
bool isWholeNumber(std::string_view text) {
    if (text.starts_with('-')) text.remove_prefix(1);
    return !text.empty() && std::ranges::all_of(text, [](char c) { return c >= '0' && c <= '9'; });
}

// Both bounds are allowed. The form is checked before the range, so "1.5" is told that it is no
// whole number, and 99999999999 is told the range.
int parseInt(std::string_view text, std::string_view what, int least, int most) {
    if (!isWholeNumber(text)) refuse(std::string(what) + " needs a whole number, not " + inQuotes(text));
    // Digits too many for an int lie outside the range too.
    const std::optional<int> number = readNumber<int>(text);
    if (!number || *number < least || *number > most)
        refuse(std::string(what) + " must lie from " + std::to_string(least) + " to " + std::to_string(most));
    return *number;
}

Point3 parseTriple(std::string_view text, std::string_view what) {
    std::string_view rest = text;
    std::array<std::optional<float>, 3> xyz;
    // Once the text has run out, `takeField` gives empty fields, which `readNumber` refuses: "1,2"
    // leaves the third component unset.
    for (std::optional<float>& component : xyz) component = readNumber<float>(takeField(rest, ','));
    const bool allRead =
        std::ranges::all_of(xyz, [](const auto& component) { return component.has_value(); });
    // The commas are counted because "1,2,3,4" and "1,2,3," fill all three components as well and
    // would otherwise pass with a rest that nobody read.
    if (!allRead || std::ranges::count(text, ',') != 2)
        refuse(std::string(what) + " needs X,Y,Z, such as 0.5,0.5,0.5, not " + inQuotes(text));
    return {*xyz[0], *xyz[1], *xyz[2]};
}

void parseSetting(std::string_view text, Options& options) {
    // What is left in `text` is the value. A setting without "=" leaves it empty, and the number
    // parsers below refuse that.
    const std::string name(takeField(text, '='));
    const SettableParameter* parameter = findSettableParameter(name);
    if (!parameter) refuse("the simulator has no parameter " + inQuotes(name));
    if (parameter->kind == ValueKind::triple) {
        const Point3 xyz = parseTriple(text, name);
        options.parameters[name] = xyz;
        // A value that the parameter does not take is kept all the same, and the user gets a note
        // instead of a refusal.
        if (std::optional<std::string> note = parameter->judge(xyz.x, xyz.y, xyz.z))
            options.notes.push_back(std::move(*note));
        return;
    }
    const double value = parseNumber<double>(text, name);
    options.parameters[name] = value;
    if (std::optional<std::string> note = parameter->judge(value)) options.notes.push_back(std::move(*note));
}

void addScene(std::string_view name, Options& options) {
    if (!findGalleryScene(name)) refuse("there is no scene " + inQuotes(name));
    // A scene given twice is kept once, so that it is neither rendered twice nor counted as two
    // pictures by `checkTogether`.
    if (std::ranges::find(options.scenes, name) == options.scenes.end()) options.scenes.emplace_back(name);
}

void setOut(std::string_view file, Options& options) {
    if (getFileExtension(std::string(file).c_str()) != "png")
        refuse("--out names a .png file, not " + inQuotes(file));
    options.out = file;
}

void parseSize(std::string_view text, Options& options) {
    // With exactly one "x", `takeField` splits the text into both sides. A missing side, as in
    // "x480", is left to `parseInt`, which refuses an empty text.
    if (std::ranges::count(text, 'x') != 1)
        refuse("--size needs WxH, such as 640x480, not " + inQuotes(text));
    std::string_view height = text;
    options.width = parseInt(takeField(height, 'x'), "the width", 1, largestSide);
    options.height = parseInt(height, "the height", 1, largestSide);
}

/// `takeValue()` gives the argument after the option.
void parseOption(std::string_view option, const auto& takeValue, Options& options) {
    // `takeValue` moves the walk on, so a branch calls it once if its option has a value, and this
    // one not at all.
    if (option == "--help" || option == "-h") {
        options.help = true;
    } else if (option == "--scene") {
        addScene(takeValue(), options);
    } else if (option == "--frame") {
        options.frame = parseInt(takeValue(), option, -furthestFrame, furthestFrame);
    } else if (option == "--mapping") {
        const std::string_view mapping = takeValue();
        if (const std::optional<std::string> fault = findMappingFault(mapping)) refuse(*fault);
        // Shares the table with the values of --set, under the name by which `checkTogether` looks
        // the mapping up.
        options.parameters["usrchmap"] = std::string(mapping);
    } else if (option == "--set") {
        parseSetting(takeValue(), options);
    } else if (option == "--size") {
        parseSize(takeValue(), options);
    } else if (option == "--threads") {
        options.threads = parseInt(takeValue(), option, 1, mostThreads);
    } else if (option == "--out") {
        setOut(takeValue(), options);
    } else if (option == "--gallery") {
        options.gallery = takeValue();
    } else {
        refuse("there is no option " + inQuotes(option));
    }
}

/// What the arguments give together, once each has been read.
void checkTogether(const Options& options, bool givesFrame) {
    if (!options.cache.empty() && !options.scenes.empty()) refuse("give a cache or a scene, not both");
    if (givesFrame && !hasFrameToken(options.cache.c_str()))
        refuse("--frame needs a pattern of frame files, such as smoke_####.tuv");
    // The built-in scenes are made of .tuv files too.
    const auto mapping = options.parameters.find("usrchmap");
    const bool readsTuv = options.cache.empty() || getFileExtension(options.cache.c_str()) == "tuv";
    if (mapping != options.parameters.end() && readsTuv) {
        if (auto fault = findTuvMappingFault(std::get<std::string>(mapping->second))) refuse(*fault);
    }
    if (options.out.empty()) return;
    // Neither a cache nor a scene means the whole gallery, which would put all its pictures into
    // one file.
    if (options.cache.empty() && options.scenes.empty()) refuse("--out needs a cache or a scene");
    if (options.scenes.size() > 1)
        refuse("--out names one picture, and " + std::to_string(options.scenes.size()) +
               " scenes were given");
}

} // namespace

Options Options::parse(std::span<const std::string_view> arguments) {
    Options options;
    // `hardware_concurrency` may return 0 when the number is not known, and `max` makes that one
    // thread.
    options.threads = static_cast<int>(std::max(std::thread::hardware_concurrency(), 1u));
    bool givesFrame = false;
    // The header has no step: the body moves `next` past the argument, and `takeValue` moves it
    // past the value.
    for (auto next = arguments.begin(); next != arguments.end();) {
        const std::string_view argument = *next++;
        givesFrame = givesFrame || argument == "--frame";
        const auto takeValue = [&] {
            // An empty value counts as a missing one. A value may begin with "-", so that "--frame
            // -5" works.
            if (next == arguments.end() || next->empty()) refuse(std::string(argument) + " needs a value");
            return *next++;
        };
        if (argument.starts_with('-')) {
            parseOption(argument, takeValue, options);
        } else if (options.cache.empty() && !argument.empty()) {
            options.cache = argument;
        } else {
            refuse("unexpected argument " + inQuotes(argument));
        }
    }
    // Asking for help skips the checks below, so it works beside options that do not fit together.
    // An argument that cannot be read is still refused, as that happens during the walk.
    if (options.help) return options;
    checkTogether(options, givesFrame);
    // Filled in before the check for writing, so that the default file is tested too. For the
    // gallery `out` stays empty, and that check is skipped.
    if (!options.cache.empty() && options.out.empty()) options.out = "preview.png";
    // Before the render, which may take long.
    if (!options.out.empty()) checkWritable(options.out);
    return options;
}

std::string Options::usage() {
    std::string text = R"(usage: preview [CACHE] [OPTION]...

Renders a cache through zorvane_ruxo. CACHE is a .tuv or .vdb file, or a pattern of frame files such
as smoke_####.tuv. Without one, the built-in scenes are rendered to the gallery folder.

  --scene NAME      a built-in scene; may be repeated
  --frame N         the frame of a pattern (0)
  --mapping TEXT    which grid feeds which channel, such as "2,density;1,temperature;"
  --set NAME=VALUE  a parameter of the simulator; may be repeated
  --size WxH        in pixels (640x480)
  --threads N       render threads (one for each processor)
  --out FILE.png    preview.png for a cache, NAME.png in the gallery folder for a scene
  --gallery FOLDER  the gallery folder, which also keeps the scenes' caches (build/gallery)
  --help

Scenes:
)";
    constexpr size_t column = 18;
    for (const GalleryScene& scene : galleryScenes()) {
        std::string name(scene.name);
        // Pads the name to 18 characters, or by one space when it is too long for the column: a
        // name of 20 characters takes 21.
        name.resize(std::max(column, name.size() + 1), ' ');
        text += "  " + name + std::string(scene.summary) + '\n';
    }
    return text + "\nParameters, by what they act on. Those marked * take X,Y,Z, and the others a number:\n" +
           listSettableParameters();
}

} // namespace standin
