#pragma once

#include "platform/host/animatable.h"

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
};
