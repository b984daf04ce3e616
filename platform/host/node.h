#pragma once

#include "platform/host/object.h"

class Material;

/// An object's place in the scene. Texts that it returns last until they are next changed.
class INode : public ReferenceTarget {
public:
    SuperClassId superClassId() const final { return SuperClassId::node; }

    virtual const char16_t* name() const = 0;
    /// Unique in the scene, and never 0.
    virtual uint32_t handle() const = 0;
    virtual uint16_t renderId() const = 0;

    /// The top of the modifier stack, or null.
    virtual Object* objectReference() const = 0;
    /// With `evenHidden` a hidden node is evaluated too.
    virtual ObjectState evalWorldState(Ticks time, bool evenHidden = true) = 0;

    /// May be null.
    virtual Material* material() const = 0;

    /// From the object's space to the world.
    virtual Matrix3 objectTransform(Ticks time) const = 0;
    virtual void setTransform(Ticks time, const Matrix3& transform) = 0;

    virtual bool isRenderable() const = 0;
    virtual bool isHidden() const = 0;
    virtual bool isVisibleToCamera() const = 0;
    virtual bool castsShadows() const = 0;

    /// Lines of the form "key = value".
    virtual const char16_t* userProperties() const = 0;
    virtual void setUserProperties(const char16_t* text) = 0;
    /// False, with `value` untouched, when the node lacks the property.
    virtual bool getUserPropBool(const char16_t* key, bool& value) const = 0;
    virtual void setUserPropInt(const char16_t* key, int32_t value) = 0;
};

/// Whether there is a node, and it takes part in renders.
inline bool isRendered(const INode* node) {
    return node && node->isRenderable() && !node->isHidden();
}

/// The object at the bottom of the node's modifier stack. Null without one, or without a node.
inline Object* baseObjectOf(const INode* node) {
    Object* top = node ? node->objectReference() : nullptr;
    return top ? top->baseObject() : nullptr;
}
