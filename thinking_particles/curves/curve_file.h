#pragma once

#include "thinking_particles/curves/diagram.h"

#include <cstdio>

// A curve file (*.dgm) holds a diagram's geometry in view coordinates, and the view that gives it values.
// It is little-endian and unpadded:
//
//   int32 0xDC00, int32 n, n Bezier points (float x, y; int32 flags)
//   float scale x, y; float origin x, y; uint16 mode; 4 reserved floats
//   records, each an int32 tag: 0 ends the file; 1 is followed by an int32 size and the x and y splines,
//   each an int32 count, int32 flags and that many knots (float a, b, c, v); other tags have no content.

namespace ZORUtils {

/// False when a write failed. The caller still has to check the close.
[[nodiscard]] bool writeCurveFile(std::FILE* file, const Diagram& diagram);

/// Replaces the diagram with the file's. False, with the diagram unchanged, when the file is damaged or
/// memory runs out. A file may end anywhere after its Bezier points except within the splines; what it
/// leaves out stays as it was. A diagram in spline mode stays in it, and takes a Bezier file's knots as
/// its points.
[[nodiscard]] bool readCurveFile(std::FILE* file, Diagram& diagram);

} // namespace ZORUtils
