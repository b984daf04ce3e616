#pragma once

#include "platform/renderer/ray.h"

class VolumeShader;
struct RayData;

/// Whether a grid point lies within the uncut isosurface.
bool isInBody(const VolumeShader& volume, const Vector& gridPoint, float time);

/// Whether a world point lies on the side of the volume's cutter that is rendered. There must be a cutter.
bool isKeptByCutter(const VolumeShader& volume, const Vector& worldPoint, float time);

/// Searches the uncut isosurface between two distances for the crossing that `data.side` asks for, and leaves
/// it in the data's `tEnd` and `normal`. `startsInBody` may be null.
bool findCrossing(const VolumeShader& volume, RayData& data, float from, float to, float time,
                  bool* startsInBody);

/// Lets the crossing in `data` stand, replaces it with a later one or with a face that the cutter has cut
/// into the body, or answers false when the ray hits nothing. There must be a cutter.
bool processIsosurfaceCutter(const VolumeShader& volume, RayData& data, const RuxUtils::RSRay& ray,
                             bool crossingFound, bool startsInBody);
