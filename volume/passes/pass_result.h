#pragma once

#include "foundation/zorutils/log.h"

/// How a preparation pass, or a stage of one, has ended.
enum class PassResult {
    done,
    /// The frame or the settings leave nothing to do.
    skipped,
    stopped,
    outOfMemory,
};

/// The result as the shader's passes give it: true when the user stopped the pass. That cannot tell of a
/// shortage of memory, so the log does, naming the `product` that the frame will lack.
inline bool reportPass(PassResult result, const char* product) {
    if (result == PassResult::outOfMemory) logMessage("[WARNING] Not enough memory for %s!\n", product);
    return result == PassResult::stopped;
}
