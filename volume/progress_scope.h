#pragma once

#include "volume/volume_sampler.h"

/// Shows a preparation pass through the shader's progress operations, and ends the display on every way
/// out.
class ProgressScope {
public:
    /// Shows `text`, then fetches the callback unless `withCallback` is false.
    ProgressScope(IZorvaneVolRendSampler& shader, const char* text, bool withCallback = true);
    ProgressScope(const ProgressScope&) = delete;
    ProgressScope& operator=(const ProgressScope&) = delete;
    ~ProgressScope();

    /// Begins the next stage in the same way.
    void nextStage(const char* text);
    /// For the pass's jobs. It may be null.
    RuxUtils::ProgressCallback* callback() const { return progressCallback; }
    /// Tells the callback, if there is one, which count of the jobs means "done".
    void setTotal(int64_t total) const;
    /// Whether the user has stopped the pass through the callback.
    bool aborted() const;
    /// Reports how far the pass is. True asks it to stop.
    [[nodiscard]] bool update(int64_t done, int64_t total) { return shader.progressUpdate(done, total); }

private:
    IZorvaneVolRendSampler& shader;
    const bool withCallback;
    RuxUtils::ProgressCallback* progressCallback = nullptr;
};
