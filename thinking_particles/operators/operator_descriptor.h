#pragma once

#include "platform/host/param_block.h"
#include "platform/particles/ports.h"
#include "platform/particles/registration.h"

struct PortDef {
    const char16_t* name;
    PortType type;
    PortStyle style = PortStyle::input;
};

/// What all operators of one class have in common.
struct OperatorClass {
    const char16_t* name;
    const char16_t* internalName;
    ClassId classId;
    ParamBlockDesc2 parameters;
    /// The names of the inputs that the particle host adds before `inputs`.
    std::span<const char16_t* const> automaticInputs;
    std::span<const PortDef> inputs;
    std::span<const PortDef> outputs = {};
};

inline constexpr const char16_t* onAndTimeInputs[] = {u"On", u"Time"};

/// Presents an operator class to the host.
class OperatorDescriptor : public ClassDesc2 {
public:
    /// The module that holds the dialogs and the strings. Null on Linux.
    static inline void* libraryInstance = nullptr;

    explicit OperatorDescriptor(const OperatorClass& described) : described(described) {}

    ClassId ClassID() const override { return described.classId; }
    SuperClassId superClassId() const override { return SuperClassId::referenceTarget; }
    void* moduleInstance() const override { return libraryInstance; }
    const char16_t* className() const override { return described.name; }
    const char16_t* internalName() const override { return described.internalName; }
    const char16_t* category() const override { return u"Zorvane"; }
    bool isPublic() const override { return false; }
    const ParamBlockDesc2* blockDescription() const override { return &described.parameters; }

    /// Enters the class in the particle host's directory, unless it is there or there is no directory yet.
    void registerOnce();

    const OperatorClass described;

private:
    bool isRegistered = false;
};

template <typename Operator>
class DescriptorOf final : public OperatorDescriptor {
public:
    using OperatorDescriptor::OperatorDescriptor;

    Operator* create() override {
        Operator* made = new Operator;
        if (made && made->pblock) return made;
        delete made;
        return nullptr;
    }
};
