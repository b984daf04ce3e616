#pragma once

#include "platform/host/types.h"

/// One of the host's views of the scene.
class ViewExp {
public:
    enum class Command : int32_t {
        /// Answers a pointer to the float that replaces the view's zoom, or null.
        getZoomOverride = 3,
    };

    /// Horizontal, in radians.
    virtual float fieldOfView() const = 0;
    virtual float focalDistance() const = 0;
    virtual bool isPerspective() const = 0;
    /// From the world to the view, which looks down its negative z axis.
    virtual Matrix3 viewTransform() const = 0;
    /// The reciprocal of the zoom: larger when the view shows less.
    virtual float magnification() const = 0;
    virtual bool acceptsCommands() const = 0;
    virtual const void* execute(Command command) = 0;

protected:
    ~ViewExp() = default;
};
