/*
 * Forwards a pass's progress to the shader's display and callback; without a callback, totals are
 * ignored and the pass never counts as aborted.
 */
#include "volume/progress_scope.h"

#include "foundation/ruxutils/progress_callback.h"

ProgressScope::ProgressScope(IZorvaneVolRendSampler& shader, const char* text, bool withCallback)
    : shader(shader), withCallback(withCallback) {
    nextStage(text);
}

ProgressScope::~ProgressScope() {
    shader.progressEnd();
}

void ProgressScope::nextStage(const char* text) {
    shader.progressSetText(text);
    // Fetched anew for each stage, so callers should ask callback() again after nextStage.
    if (withCallback) progressCallback = shader.getProgressCallback();
}

void ProgressScope::setTotal(int64_t total) const {
    if (progressCallback) progressCallback->setTotal(saturateToInt(static_cast<double>(total)));
}

bool ProgressScope::aborted() const {
    return progressCallback && progressCallback->getAbort();
}
