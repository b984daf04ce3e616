#pragma once

#include "platform/host/reference.h"

class RenderElement;

/// A renderer as the host sees it. Its settings are in its parameter blocks.
class HostRenderer : public ReferenceTarget {
public:
    SuperClassId superClassId() const final { return SuperClassId::renderer; }

    virtual int renderElementCount() const { return 0; }
    virtual RenderElement* renderElement(int /*index*/) const { return nullptr; }
};

/// What all shade contexts of one render share.
struct RenderGlobalContext {
    HostRenderer* renderer = nullptr;
};
