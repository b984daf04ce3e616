#pragma once

#include "foundation/zorutils/vocabulary.h"

class Illuminator;
class VolumeShader;

/// The light at each cell of a shader's grid, computed when it is first needed.
class IZorGridLightCache : public HeapObject {
public:
    virtual ~IZorGridLightCache() = default;

    /// Forgets the light of every cell. No thread may be rendering.
    virtual void reset() = 0;
    /// Makes room for the cells. False, with a line in the log, when memory runs out.
    virtual bool allocateGridLightCache(const VolumeShader& shader, const Vec3i& resolution) = 0;
    /// The light on a white sample, blended from the eight cells around it. A cache without its cells
    /// lights the point directly. Render threads call this at the same time.
    virtual Color getLight(const VolumeShader& shader, const Vector& gridPoint, Illuminator& illuminator) = 0;
};
