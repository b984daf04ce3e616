#pragma once

#include "platform/host/reference.h"

/// A named set of particles. A system's groups form a tree.
class PGroup : public ReferenceTarget {
public:
    virtual const char16_t* name() const = 0;
    /// Whether `other` is this group or lies below it.
    virtual bool IsSubGroup(const PGroup* other) const = 0;

    /// The group's position in its system's list, which the root heads.
    int32_t index = 0;
};
