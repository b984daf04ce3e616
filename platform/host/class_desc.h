#pragma once

#include "platform/host/animatable.h"

class ReferenceMaker;
struct ParamBlockDesc2;

/// Describes a plug-in class to the host, and makes its objects.
class ClassDesc2 : public MaxHeapOperators {
public:
    virtual ~ClassDesc2() = default;

    virtual ClassId ClassID() const = 0;
    virtual SuperClassId superClassId() const = 0;
    /// Null when memory runs out.
    virtual Animatable* create() = 0;
    /// The system's handle of the module that holds the class.
    virtual void* moduleInstance() const = 0;

    virtual const char16_t* className() const { return u""; }
    /// What scripts call the class.
    virtual const char16_t* internalName() const { return u""; }
    virtual const char16_t* category() const { return u""; }
    /// Whether the host offers the class in its own menus.
    virtual bool isPublic() const { return true; }
    virtual bool mayCreate() const { return true; }

    /// The layout of the objects' parameter block, or null.
    virtual const ParamBlockDesc2* blockDescription() const { return nullptr; }
    /// Makes that block, with its defaults, a reference of `owner`; it goes when `owner` lets go of it.
    /// Makes none when memory runs out.
    void MakeAutoParamBlocks(ReferenceMaker* owner) const;
};
