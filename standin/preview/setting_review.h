#pragma once

#include "standin/simulator/render.h"

#include <string>
#include <vector>

namespace standin {

/// Once the stage's frame has been prepared with the settings `given`: a line for each of them that changes
/// nothing in the picture, with the reason. A value that its parameter does not take is left to the command
/// line's reader.
std::vector<std::string> idleSettings(const ParameterTable& given, Stage& stage, const Render& render);

} // namespace standin
