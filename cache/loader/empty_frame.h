#pragma once

#include "cache/frame/frame_data.h"

/// Releases the frame in `slot`, and puts there a registered, private frame of `size` cells without
/// channels. With `unitCells` its grid spans one unit around the origin; otherwise its cells are
/// `cellSize` wide and it stands on the origin. False, with `slot` null, for a grid without cells, a cell
/// size below 0.001, or when memory runs out.
bool makeEmptyFrame(ZorvaneFrameData*& slot, const Vector& size, float cellSize, bool unitCells);
