#pragma once

#include "platform/host/heap_operators.h"

#include <cstdint>

struct InterfaceId {
    uint32_t a, b;

    constexpr bool operator==(const InterfaceId&) const = default;
};

class BaseInterface;

/// An object that hands out further interfaces by id.
class InterfaceServer : public MaxHeapOperators {
public:
    virtual ~InterfaceServer() = default;
    /// Null for an id that the object does not know.
    virtual BaseInterface* GetInterface(InterfaceId) { return nullptr; }
};

/// What an InterfaceServer hands out. It belongs to its server.
class BaseInterface : public InterfaceServer {
public:
    virtual InterfaceId interfaceId() const { return {}; }
};
