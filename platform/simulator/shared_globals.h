#pragma once

#include "foundation/zorutils/param_logger.h"
#include "platform/host/types.h"

#include <atomic>
#include <cstddef>
#include <new>

class INode;
class IParamBlock2;
struct ParamBlockDesc2;

/// The main plug-in's parameter logger. Its two readers answer for the current block, or without one for
/// the current node, which has `nodeEntryCount` entries.
class SceneParamLogger : public ZORUtils::BaseParamLogger {
public:
    static constexpr int nodeEntryCount = 2;

    /// Empty turns the log off.
    ZorString logPath;
    INode* currentNode = nullptr;
    IParamBlock2* currentBlock = nullptr;
    const ParamBlockDesc2* currentDescriptor = nullptr;
    Ticks currentTime = 0;

protected:
    ~SceneParamLogger() = default;
};

/// What the main plug-in shares with the render library for the life of the process. The logger follows
/// it in memory: the main plug-in makes it as a `SharedGlobalsWith`.
struct SharedGlobals {
    SceneParamLogger& paramLogger() { return *std::launder(reinterpret_cast<SceneParamLogger*>(this + 1)); }

    std::byte reserved0[11]{};
    /// Leaves out the fire lights, the motion-blur grid and the particles' trees.
    bool skipOptionalPasses = false;
    /// 0 until the render is first aborted. Only the main plug-in clears it.
    std::atomic<int64_t> abortOnceWord = 0;
    std::byte reserved1[160]{};

protected:
    SharedGlobals() = default;
};
static_assert(offsetof(SharedGlobals, skipOptionalPasses) == 11 &&
              offsetof(SharedGlobals, abortOnceWord) == 16 && sizeof(SharedGlobals) == 184);

/// `Logger` derives from SceneParamLogger alone.
template <typename Logger>
struct SharedGlobalsWith : SharedGlobals {
    Logger logger;
};
