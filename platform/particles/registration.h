#pragma once

#include "platform/host/class_desc.h"

void TP_GetTPVersion(int& major, int& minor, int& patch, int& build);

enum class SubClassKind : uint32_t { particleOperator = 0x10000003 };

/// The directory of the classes that extend the particle host.
class ISubClassManager {
public:
    /// The descriptor must last as long as the process.
    virtual bool registerClass(SubClassKind kind, ClassDesc2* descriptor, uint32_t flags) = 0;

protected:
    ~ISubClassManager() = default;
};

/// Null while the particle host is not loaded.
ISubClassManager* GetSubClassManager();
