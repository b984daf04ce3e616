#pragma once

#include "platform/host/heap_operators.h"
#include "platform/host/types.h"

class IObjParam;
class IParamBlock2;

enum class EditFlag : uint32_t {
    /// When editing ends: the rollout closes, and does not wait for the object's next turn.
    removeRollout = 1,
};

/// Root of everything that a scene holds.
class Animatable : public MaxHeapOperators {
public:
    Animatable() = default;
    Animatable(const Animatable&) = delete;
    Animatable& operator=(const Animatable&) = delete;
    virtual ~Animatable() = default;

    /// How the host deletes the object.
    virtual void DeleteThis() { delete this; }
    virtual ClassId ClassID() const { return {}; }
    virtual SuperClassId superClassId() const { return SuperClassId::none; }
    /// The part of the object that `id` names, or null.
    virtual void* GetInterface(uint64_t /*id*/) { return nullptr; }

    virtual const char16_t* className() const { return u""; }

    /// The object's turn in the user interface begins and ends. The object before or after it may be null.
    virtual void BeginEditParams(IObjParam*, Flags<EditFlag>, Animatable* /*previous*/) {}
    virtual void EndEditParams(IObjParam*, Flags<EditFlag>, Animatable* /*next*/) {}

    /// The parts that the host lists below the object.
    virtual int subAnimCount() const { return 0; }
    virtual Animatable* subAnim(int /*index*/) { return nullptr; }
    virtual const char16_t* subAnimName(int /*index*/) const { return u""; }

    virtual int paramBlockCount() const { return 0; }
    /// May be null, also below paramBlockCount().
    virtual IParamBlock2* paramBlock(int /*index*/) { return nullptr; }
    virtual IParamBlock2* paramBlockById(int32_t /*blockId*/) { return nullptr; }
};

/// The interface of `object` that `Interface::interfaceId` names. Null without one, or without an object.
template <typename Interface>
Interface* findInterface(Animatable* object) {
    return object ? static_cast<Interface*>(object->GetInterface(Interface::interfaceId)) : nullptr;
}
