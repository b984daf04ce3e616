#pragma once

#include "standin/simulator/named_parameters.h"

#include <optional>
#include <span>
#include <vector>

namespace standin {

/// The preview's command line.
struct Options {
    /// Throws `std::runtime_error`, with a line for the user, at anything that it does not understand, and
    /// when the picture could not be written.
    static Options parse(std::span<const std::string_view> arguments);
    static std::string usage();

    bool help = false;
    /// A file or a pattern of frame files, or else built-in scenes, each named once. With neither, the whole
    /// gallery is rendered.
    std::string cache;
    std::vector<std::string> scenes;
    /// Of a pattern.
    int frame = 0;
    /// These override the settings of every simulator.
    ParameterTable parameters;
    /// For the user: the values of `parameters` that they do not take.
    std::vector<std::string> notes;
    int width = 640, height = 480;
    int threads = 1;
    /// The picture's file: preview.png for a cache unless given. Scenes without one go to the gallery.
    std::string out;
    /// Where the built-in scenes, and the caches that they are made from, are written.
    std::string gallery = "build/gallery";
};

} // namespace standin
