#pragma once

#include "platform/host/object.h"

/// An animated transform.
class TransformController {
public:
    virtual Matrix3 value(Ticks time) const = 0;

protected:
    ~TransformController() = default;
};

class Modifier : public ReferenceTarget {
public:
    virtual bool isEnabled() const = 0;
};

/// The modifier that moves, turns and scales an object within its node. Either controller may be null.
class XFormModifier : public Modifier {
public:
    static constexpr ClassId classId{0x25215824, 0};

    ClassId ClassID() const final { return classId; }
    virtual const TransformController* positionController() const = 0;
    virtual const TransformController* gizmoController() const = 0;
};

/// A run of modifiers, topmost first, over another object, which may be a derived one too.
class DerivedObject : public Object {
public:
    SuperClassId superClassId() const final { return SuperClassId::derivedObject; }
    virtual int modifierCount() const = 0;
    virtual Modifier* modifier(int index) const = 0;
    virtual Object* objectReference() const = 0;
};
