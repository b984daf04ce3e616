/*
 * Declares a scene node that answers most queries from its fields. The material and the flags are
 * public and change without notice to anyone, while the object and the motion are set through
 * methods that notify the dependents. `setTransform` and `animate` both replace `motion`, so the
 * later call wins.
 */
#pragma once

#include "platform/host/node.h"

#include <functional>
#include <string>

namespace standin {

/// A scene node. Its object is its one reference, so the object's changes reach the node's dependents.
class Node : public INode {
public:
    Node(std::u16string name, uint32_t handle, Object* object);

    int referenceCount() const override { return 1; }
    // The index plays no part, as there is only one reference.
    ReferenceTarget* GetReference(int) override { return object; }
    void SetReference(int, ReferenceTarget* target) override;

    const char16_t* name() const override { return nodeName.c_str(); }
    uint32_t handle() const override { return nodeHandle; }
    // Keeps the low 16 bits of the handle: 65537 gives 1, the same as handle 1.
    uint16_t renderId() const override { return static_cast<uint16_t>(nodeHandle); }

    Object* objectReference() const override { return object; }
    ObjectState evalWorldState(Ticks time, bool evenHidden) override;

    Material* material() const override { return surface; }

    Matrix3 objectTransform(Ticks time) const override { return motion(time); }
    /// Holds for all times.
    void setTransform(Ticks time, const Matrix3& transform) override;
    void animate(std::function<Matrix3(Ticks)> transformAt);

    bool isRenderable() const override { return renderable; }
    bool isHidden() const override { return hidden; }
    bool isVisibleToCamera() const override { return visibleToCamera; }
    bool castsShadows() const override { return shadowCaster; }

    // The pointer holds only until the properties change.
    const char16_t* userProperties() const override { return properties.c_str(); }
    void setUserProperties(const char16_t* text) override { properties = text; }
    bool getUserPropBool(const char16_t* key, bool& value) const override;
    void setUserPropInt(const char16_t* key, int32_t value) override;

    Material* surface = nullptr;
    bool renderable = true;
    bool hidden = false;
    bool visibleToCamera = true;
    bool shadowCaster = true;

private:
    std::u16string nodeName;
    uint32_t nodeHandle;
    // Starts as null because `SetReference` compares the new object with it, the first time too.
    Object* object = nullptr;
    // Never left empty, since `objectTransform` calls it unchecked and an empty function would
    // throw.
    std::function<Matrix3(Ticks)> motion = [](Ticks) { return Matrix3::identity(); };
    std::u16string properties;
};

} // namespace standin
