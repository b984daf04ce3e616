#pragma once

#include "foundation/zorutils/ui/raster.h"
#include "thinking_particles/curves/view_axis.h"

namespace ZORUtils {

/// Draws the grid lines that cross one axis, and their labels. A line is the darker the further it is from
/// its like, so that dense levels fade out. The line at 0 is left out, though not its label.
void drawGrid(Raster& canvas, const ViewAxis& view, PlaneAxis axis);

/// Draws the black line where the axis has the value 0, or 1 when it is logarithmic.
void drawZeroLine(Raster& canvas, const ViewAxis& view, PlaneAxis axis);

} // namespace ZORUtils
