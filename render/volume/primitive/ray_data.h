#pragma once

#include "render/volume/lighting/illuminator_ruxo.h"
#include "volume/march/ray_segment.h"

/// The state of one ray in one volume, kept from one hit to the next.
struct RayData : RaySegment {
    IlluminatorRuxo illuminator;
    /// The distance at which the ray leaves the grid, whatever lies in its way.
    float boxExit = 0.0f;
    /// The march has reached `boxExit` and has no layer left.
    bool exhausted = false;
    /// The renderer has made the current layer the ray's hit.
    bool layerTaken = false;

    /// In isosurface mode: the crossing that the ray is looking for, and the step of the search.
    Crossings side = Crossings::either;
    float surfaceStep = 0.0f;
    /// The last search found a hit, at `tEnd`.
    bool hasSurfaceHit = false;
    /// The outward normal of that hit: in the cutter's space with `hasCutterNormal`, else in grid space.
    Vector normal{};
    bool hasCutterNormal = false;

    bool startsInside() const { return side == Crossings::leaving; }
};

constexpr Crossings opposite(Crossings side) {
    return side == Crossings::leaving ? Crossings::entering : Crossings::leaving;
}
