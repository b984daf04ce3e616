#pragma once

#include <functional>
#include <string>

namespace standin {

class PictureLogs;
class RenderLibrary;
class Stage;
struct Options;

/// Sets the scene on the stage, and returns what the user might like to know when nothing in it shows.
using SceneBuild = std::function<std::string(Stage&)>;

/// Renders the scene that `build` sets with `samples` for each pixel, at the size and with the settings of
/// `options`, and writes it to the PNG `file`, keeping the library's log beside it. Throws
/// `std::runtime_error` with a line for the user when the picture cannot be made, and `std::bad_alloc` when
/// even that line finds no memory. What an earlier picture asked for and did not get is not this one's.
void makePicture(RenderLibrary& library, PictureLogs& logs, const Options& options, int samples,
                 const std::string& file, const SceneBuild& build);

} // namespace standin
