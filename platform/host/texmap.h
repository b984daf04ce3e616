#pragma once

#include "platform/host/reference.h"

class ShadeContext;

/// A texture map, which may be built from others.
class Texmap : public ReferenceTarget {
public:
    virtual int subMapCount() const { return 0; }
    /// Null for an empty slot.
    virtual Texmap* subMap(int /*index*/) { return nullptr; }

    /// Loads the images of this map, not those of its sub-maps.
    virtual void loadMapFiles(Ticks /*time*/) {}
    /// Makes this map ready for `time`, and narrows `validity` to the times for which that holds.
    virtual void update(Ticks /*time*/, Interval& /*validity*/) {}
    /// Render threads may call it at once, after loadMapFiles and update.
    virtual AColor EvalColor(ShadeContext& context) = 0;
};
