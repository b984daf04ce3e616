#pragma once

#include "standin/simulator/render.h"

#include <span>
#include <string>
#include <vector>

namespace standin {

/// Before the settings `given` are made: the names of those whose values every simulator on the stage
/// holds already, or reads as 0 without one.
std::vector<std::string> settingsInEffect(const ParameterTable& given, Stage& stage);

/// Once the stage's frame has been prepared with the settings `given`: a line for each of them that changes
/// nothing in the picture, with the reason, such as what it needs or that its value was `inEffect` already.
/// For a mapping ("usrchmap"), a line names the grids that it maps and the shown file does not hold. A value
/// that its parameter does not take is left to the command line's reader.
std::vector<std::string> idleSettings(const ParameterTable& given, std::span<const std::string> inEffect,
                                      Stage& stage, const Render& render);

} // namespace standin
