#pragma once

#include "platform/host/mesh.h"
#include "platform/host/reference.h"

inline constexpr ClassId triObjectClassID{0x9, 0};

/// What a node shows: geometry, a light, a camera or a helper.
class Object : public ReferenceTarget {
public:
    /// The object at the bottom of the modifier stack.
    virtual Object* baseObject() { return this; }
    /// The times around `time` during which the object does not change.
    virtual Interval validity(Ticks /*time*/) { return Interval::forever(); }
    /// The object as one of class `type`, or null. Unless the result is this object, the caller deletes it
    /// with DeleteMe.
    virtual Object* convertToType(Ticks /*time*/, ClassId type) { return type == ClassID() ? this : nullptr; }
};

/// An object that is a triangle mesh.
class TriObject : public Object {
public:
    ClassId ClassID() const override { return triObjectClassID; }
    SuperClassId superClassId() const override { return SuperClassId::geometry; }

    Mesh mesh;
};

/// A node's object as it comes out of the modifier stack.
struct ObjectState {
    Object* object = nullptr;
};
