#pragma once

#include "platform/host/param_block.h"

class INode;
class Texmap;
class ZorvaneFrameData;

/// The settings of one of the main plug-in's objects, by name. Times are in ticks, and `index` picks the
/// entry of a list. A name that the object does not have reads as zero, empty or null.
class ParameterAccessor {
public:
    /// Multiplies the smoke's extinction. `frame` may be null. Only simulators are asked.
    virtual float getFrameScale(ZorvaneFrameData* /*frame*/) { return 1.0f; }

    virtual int32_t getInt(const char* name, double time = 0.0, int index = 0) = 0;
    virtual float getFloat(const char* name, double time = 0.0, int index = 0) = 0;
    virtual Point3 getPoint3(const char* name, double time = 0.0, int index = 0) = 0;
    virtual void getString(ZorString& out, const char* name, double time = 0.0, int index = 0) = 0;
    virtual Texmap* getTexmap(const char* name, double time = 0.0, int index = 0) = 0;
    virtual INode* getNode(const char* name, double time = 0.0, int index = 0) = 0;
    virtual int getCount(const char* name) = 0;

    virtual void setFloat(const char* name, double time, float value, int index = 0) = 0;
    virtual void setInt(const char* name, double time, int32_t value, int index = 0) = 0;

    /// The id of the integer table that holds the muted messages, and its block, which may be null.
    virtual ParamId getMessageMutes(const char* name, IParamBlock2*& block) = 0;
    /// Tells a simulator that its frame has been replaced or dropped.
    virtual void frameLoaded() {}

    bool isOn(const char* name, double time = 0.0) { return getInt(name, time) != 0; }
    /// For the switches whose higher bits hold other choices.
    bool isLowBitOn(const char* name, double time = 0.0) { return (getInt(name, time) & 1) != 0; }

protected:
    ~ParameterAccessor() = default;
};
