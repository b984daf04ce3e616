#pragma once

#include "platform/host/heap_operators.h"
#include "platform/host/types.h"

class IParamBlock2;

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

    virtual int paramBlockCount() const { return 0; }
    /// May be null, also below paramBlockCount().
    virtual IParamBlock2* paramBlock(int /*index*/) { return nullptr; }
};

/// The interface of `object` that `Interface::interfaceId` names. Null without one, or without an object.
template <typename Interface>
Interface* findInterface(Animatable* object) {
    return object ? static_cast<Interface*>(object->GetInterface(Interface::interfaceId)) : nullptr;
}
