/*
 * Provides a transform modifier with settings that do not change over time, and a stack that lists
 * modifiers above an object. The stack refers to its object and modifiers without owning them, so
 * they have to outlive it.
 */
#pragma once

#include "platform/host/modifier.h"

#include <optional>
#include <vector>

namespace standin {

class FixedController final : public TransformController {
public:
    // Not explicit, so a matrix can be assigned straight to `position` or `gizmo`.
    FixedController(const Matrix3& transform) : transform(transform) {}
    Matrix3 value(Ticks) const override { return transform; }

private:
    Matrix3 transform;
};

class XForm : public XFormModifier {
public:
    bool isEnabled() const override { return enabled; }
    // Null means that there is no such controller. Otherwise the pointer leads into this modifier
    // and ends with it.
    const TransformController* positionController() const override { return position ? &*position : nullptr; }
    const TransformController* gizmoController() const override { return gizmo ? &*gizmo : nullptr; }

    bool enabled = true;
    std::optional<FixedController> position, gizmo;
};

/// Modifiers, topmost first, over an object. They are listed, and leave the object's shape as it is.
class ModifierStack : public DerivedObject {
public:
    ModifierStack(Object& below, std::vector<Modifier*> modifiers);

    Object* baseObject() override;
    int modifierCount() const override;
    Modifier* modifier(int index) const override;
    Object* objectReference() const override;

private:
    Object& below;
    std::vector<Modifier*> modifiers;
};

} // namespace standin
