#include "standin/preview/options.h"

#include "standin/preview/gallery/gallery.h"

#include <charconv>
#include <stdexcept>
#include <thread>

namespace standin {
namespace {

// The simulator's parameters that a command line can give: all but its maps, nodes and channel mapping.
constexpr std::string_view numberParameters =
    " al_cutoff al_decay al_enable animmode bias borderFade bounces brdfscatter brdfscatternogi csubdivs darg"
    " difmul displ2d displacement displfade displgeomfade displmul displvelfade earg emult enablesmoothfuel"
    " enablesmoothsmoke enablesmoothtemp enablesmoothuvw enablesmoothvel etmult fadebylevel fadebyvel"
    " fire_opacity_mode frmblend gisubdivs gridreduct hhfactor ifyz inplength inpoffset invgizmo jitter"
    " lightcache lightsmult lightsmultself loadnearest loopjnt mbgrid mbmult mbsmooth mod_d mod_e mod_et "
    "mod_t"
    " noscatter optvolpass persistlights play_speed playat pmbounces pmprimary radmult rendMode rendshadstep"
    " rendstep sampler sarg self_illum_map_min_pow selfshadow shad_strength skiptransp smoketransp solidbelow"
    " stoptransp subdivs subred surflevel t2f targ transfext transfown transpmode usebias usefadeobj usegizmo"
    " volnorm volzdepth ";
constexpr std::string_view tripleParameters =
    " simple_color smoothfuel smoothsmoke smoothtemp smoothuvw smoothvel ";

constexpr int largestSide = 8192;
constexpr int mostThreads = 1024;
/// Keeps the time in ticks within 32 bits.
constexpr int furthestFrame = 1'000'000;

[[noreturn]] void refuse(const std::string& reason) {
    throw std::runtime_error(reason + " (see --help)");
}

std::string inQuotes(std::string_view text) {
    return '"' + std::string(text) + '"';
}

/// Takes what stands before the first `separator`, or everything, off `text`.
std::string_view takeField(std::string_view& text, char separator) {
    const std::string_view field = text.substr(0, text.find(separator));
    text.remove_prefix(std::min(field.size() + 1, text.size()));
    return field;
}

template <typename Number>
Number parseNumber(std::string_view text, std::string_view what) {
    Number number{};
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
    if (error != std::errc() || end != text.data() + text.size() || !std::isfinite(number))
        refuse(std::string(what) + " needs a number, not " + inQuotes(text));
    return number;
}

int parseInt(std::string_view text, std::string_view what, int least, int most) {
    const int number = parseNumber<int>(text, what);
    if (number < least || number > most)
        refuse(std::string(what) + " must lie from " + std::to_string(least) + " to " + std::to_string(most));
    return number;
}

void parseSetting(std::string_view text, ParameterTable& parameters) {
    const std::string name(takeField(text, '='));
    const auto isIn = [&](std::string_view list) {
        return name.find(' ') == name.npos && list.find(' ' + name + ' ') != list.npos;
    };
    if (isIn(numberParameters)) {
        parameters[name] = parseNumber<double>(text, name);
    } else if (isIn(tripleParameters)) {
        const float x = parseNumber<float>(takeField(text, ','), name);
        const float y = parseNumber<float>(takeField(text, ','), name);
        parameters[name] = Point3(x, y, parseNumber<float>(text, name));
    } else {
        refuse("the simulator has no parameter " + inQuotes(name));
    }
}

/// `takeValue()` gives the argument after the option.
void parseOption(std::string_view option, const auto& takeValue, Options& options) {
    if (option == "--help" || option == "-h") {
        options.help = true;
    } else if (option == "--scene") {
        options.scene = takeValue();
        if (!findGalleryScene(options.scene)) refuse("there is no scene " + inQuotes(options.scene));
    } else if (option == "--frame") {
        options.frame = parseInt(takeValue(), option, -furthestFrame, furthestFrame);
    } else if (option == "--mapping") {
        options.parameters["usrchmap"] = std::string(takeValue());
    } else if (option == "--set") {
        parseSetting(takeValue(), options.parameters);
    } else if (option == "--size") {
        std::string_view size = takeValue();
        options.width = parseInt(takeField(size, 'x'), "the width", 1, largestSide);
        options.height = parseInt(size, "the height", 1, largestSide);
    } else if (option == "--threads") {
        options.threads = parseInt(takeValue(), option, 1, mostThreads);
    } else if (option == "--out") {
        options.out = takeValue();
    } else if (option == "--gallery") {
        options.gallery = takeValue();
    } else {
        refuse("there is no option " + inQuotes(option));
    }
}

/// The words of `list`, in indented lines.
std::string wrapped(std::string_view list) {
    constexpr size_t width = 96;
    std::string text, line = " ";
    while (!list.empty()) {
        const std::string_view word = takeField(list, ' ');
        if (line.size() + word.size() >= width) text += std::exchange(line, " ") + '\n';
        if (!word.empty()) (line += ' ') += word;
    }
    return text + line + '\n';
}

} // namespace

Options Options::parse(std::span<const std::string_view> arguments) {
    Options options;
    options.threads = static_cast<int>(std::max(std::thread::hardware_concurrency(), 1u));
    for (auto next = arguments.begin(); next != arguments.end();) {
        const std::string_view argument = *next++;
        const auto takeValue = [&] {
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
    if (!options.cache.empty() && !options.scene.empty()) refuse("give a cache or a scene, not both");
    if (options.cache.empty() && options.scene.empty() && !options.out.empty())
        refuse("--out needs a cache or a scene");
    return options;
}

std::string Options::usage() {
    std::string text = R"(usage: preview [CACHE] [OPTION]...

Renders a cache through zorvane_ruxo. CACHE is a .tuv or .vdb file, or a pattern of frame files such
as smoke_####.tuv. Without one, the built-in scenes are rendered to the gallery folder.

  --scene NAME      one built-in scene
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
        name.resize(std::max(column, name.size() + 1), ' ');
        text += "  " + name + std::string(scene.summary) + '\n';
    }
    return text + "\nParameters that take a number:\n" + wrapped(numberParameters) +
           "Parameters that take X,Y,Z:\n" + wrapped(tripleParameters);
}

} // namespace standin
