#pragma once

#include "foundation/ruxutils/heap.h"

#include <cstdint>

namespace RuxUtils {

using InterfaceID = uint64_t;

class PluginBase;

/// One of the numbered interfaces that a plug-in hands out.
class PluginInterface {
public:
    virtual ~PluginInterface() = default;
    virtual InterfaceID getInterfaceID() = 0;
    /// The plug-in that this interface belongs to, or null.
    virtual PluginBase* getPlugin() = 0;
    virtual const char* getInterfaceName() { return nullptr; }
    /// Hands the interface back to its plug-in.
    virtual void release();
};

/// An object that the renderer talks to through numbered interfaces. The list takes no lock: it is
/// built while the object is constructed and only read afterwards.
class PluginBase {
public:
    PluginBase() = default;
    PluginBase(const PluginBase&) = delete;
    PluginBase& operator=(const PluginBase&) = delete;
    /// Releases the owned interfaces, oldest first.
    virtual ~PluginBase();

    /// The newest registered interface with this id, or null.
    virtual PluginInterface* getInterface(InterfaceID id);
    virtual void releaseInterface(PluginInterface*) {}
    /// With `owned` 1 the interface is released together with the plug-in. False when memory ran out.
    virtual bool registerInterface(PluginInterface* added, int32_t owned);
    /// Takes back the newest registration of `removed` without releasing it. False when there is none.
    virtual bool unregisterInterface(PluginInterface* removed);

private:
    struct InterfaceNode : HeapObject {
        PluginInterface* held;
        int32_t owned;
        InterfaceNode* next;
    };

    InterfaceNode* newest = nullptr;
};

/// The plug-in's interface of the given class, which names its id as `interfaceID`. Accepts null.
template <typename Interface>
Interface* queryInterface(PluginBase* plugin) {
    return plugin ? static_cast<Interface*>(plugin->getInterface(Interface::interfaceID)) : nullptr;
}

} // namespace RuxUtils
