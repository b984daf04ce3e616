#pragma once

#include "volume/passes/pass_result.h"
#include "volume/volume_shader.h"

// The stages of `VolumeShader::calcDisplacementLevels`, for a shader that has cells. `level` is one of the
// three displacement maps.

/// When a level moves the volume.
enum class DisplacementTime { baked, atSample };

/// Gives each cell near the surface the closest point of the smoothed surface in `displacementOffsets`, and
/// the direction out of it in `displacementDirections`; both are zero far from it. Without a surface the
/// level is skipped and the fields stay as they were. After a stop or a failure they hold nothing of use.
PassResult calcSurfaceFields(VolumeShader& shader, TextureMap level, DisplacementTime time,
                             bool noProgressObject);

/// Inverts a map of vectors: `displacementOffsets` gets, for each cell, the point that the map moves there.
/// `displacementDirections` is emptied.
PassResult calcVectorDisplacement(VolumeShader& shader, TextureMap level);

/// Replaces the slots from `emission` to `surface` by their displaced copies, or leaves them all. The mode's
/// fields must have been computed.
PassResult bakeDisplacedChannels(VolumeShader& shader, TextureMap level);
