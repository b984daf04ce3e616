#pragma once

#include "platform/simulator/volume_shader_interface.h"

/// The shutter of `node` at `time`: `imposed` if given, else the renderer's.
ShutterInterval findShutterInterval(Ticks time, INode* node, const MotionBlurOverride* imposed);
