#pragma once

#include "standin/simulator/named_parameters.h"

#include <optional>
#include <span>

namespace standin {

/// The preview's command line.
struct Options {
    /// Throws `std::runtime_error`, with a line for the user, at anything that it does not understand.
    static Options parse(std::span<const std::string_view> arguments);
    static std::string usage();

    bool help = false;
    /// With neither of these two, the whole gallery is rendered.
    std::string cache, scene;
    int frame = 0;
    /// These override the settings of every simulator.
    ParameterTable parameters;
    int width = 640, height = 480;
    int threads = 1;
    std::string out;
    /// Where the built-in scenes, and the caches that they are made from, are written.
    std::string gallery = "build/gallery";
};

} // namespace standin
