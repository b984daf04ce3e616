#pragma once

#include "platform/host/class_desc.h"
#include "platform/host/node.h"
#include "platform/host/renderer.h"

/// The colours of the host's theme, with red in the low byte.
class ColorManager {
public:
    virtual uint32_t backgroundColor() const = 0;
    virtual uint32_t textColor() const = 0;

protected:
    ~ColorManager() = default;
};

/// The size of the image that the host's render settings ask for.
struct RendParams {
    int32_t width = 640, height = 480;
};

/// Visits the nodes of a scene.
class ITreeEnumProc {
public:
    enum class Next : int32_t { proceed = 0, abort = 2 };
    virtual Next callback(INode* node) = 0;

protected:
    ~ITreeEnumProc() = default;
};

/// The host's core interface: the open scene and the application around it.
class HostCore {
public:
    virtual Ticks currentTime() const = 0;
    virtual Ticks ticksPerFrame() const = 0;
    virtual Interval animationRange() const = 0;

    /// Null without one; `createDefault` then asks the host to make its default renderer, if it has any.
    virtual HostRenderer* currentRenderer(bool createDefault = false) = 0;
    virtual RendParams renderParams() const = 0;
    /// A rendered pixel's width over its height.
    virtual float renderPixelAspect() const = 0;

    /// Looks a class up in the class directory. Null for an unknown one.
    virtual ClassDesc2* findClass(SuperClassId superClass, ClassId classId) const = 0;
    /// A new object of that class, which the scene owns. Null for an unknown class, or without memory.
    virtual Animatable* CreateInstance(SuperClassId superClass, ClassId classId) = 0;
    /// A new node for `object`, which the scene owns. Null without memory.
    virtual INode* CreateObjectNode(Object* object) = 0;
    virtual void AddLightToScene(INode* node) = 0;

    /// The objects that belong to the scene as a whole, and to no node.
    virtual int sceneObjectCount() const = 0;
    virtual ReferenceTarget* sceneObject(int index) const = 0;
    virtual INode* nodeByHandle(uint32_t handle) const = 0;
    virtual void enumerateNodes(ITreeEnumProc& visitor) const = 0;

    /// Whether the host runs without dialogs.
    virtual bool isQuiet() const = 0;
    /// The system's handle of the main window, or null.
    virtual void* mainWindow() const = 0;
    /// May be null.
    virtual const ColorManager* colorManager() const = 0;

protected:
    ~HostCore() = default;
};

HostCore& hostCore();
