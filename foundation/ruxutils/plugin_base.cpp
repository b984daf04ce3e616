/*
 * Keeps a plug-in's interfaces in a linked list with the newest at its head, so lookup and removal
 * meet the latest registration first.
 */
#include "foundation/ruxutils/plugin_base.h"

#include <utility>

namespace RuxUtils {

void PluginInterface::release() {
    if (PluginBase* plugin = getPlugin()) plugin->releaseInterface(this);
}

PluginBase::~PluginBase() {
    InterfaceNode* oldest = nullptr;
    // Reverses the list in place, without allocating: 3, 2, 1 becomes 1, 2, 3. It also leaves
    // `newest` null before anything is released.
    while (InterfaceNode* node = newest) {
        newest = node->next;
        node->next = std::exchange(oldest, node);
    }
    while (InterfaceNode* node = oldest) {
        oldest = node->next;
        if (node->held && node->owned == 1) node->held->release();
        delete node;
    }
}

PluginInterface* PluginBase::getInterface(InterfaceID id) {
    for (const InterfaceNode* node = newest; node; node = node->next) {
        if (node->held && node->held->getInterfaceID() == id) return node->held;
    }
    return nullptr;
}

bool PluginBase::registerInterface(PluginInterface* added, int32_t owned) {
    auto* node = new InterfaceNode{{}, added, owned, newest};
    if (node) newest = node;
    return node != nullptr;
}

bool PluginBase::unregisterInterface(PluginInterface* removed) {
    // Walking the links instead of the nodes lets the head be removed like any other node.
    for (InterfaceNode** link = &newest; *link; link = &(*link)->next) {
        if ((*link)->held != removed) continue;
        // The link skips the node before the node is deleted.
        delete std::exchange(*link, (*link)->next);
        return true;
    }
    return false;
}

} // namespace RuxUtils
