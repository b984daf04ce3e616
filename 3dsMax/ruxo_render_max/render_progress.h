#pragma once

#include "foundation/ruxutils/progress_callback.h"
#include "platform/simulator/progress_helper.h"

/// The renderer's progress object. Null unless the host's current renderer is Ruxo.
RuxUtils::ProgressCallback* findRuxoProgressCallback();

/// Makes the library's RenderProgressHelper unless there is one. There is none when memory runs out.
void createRenderProgressHelper();
void deleteRenderProgressHelper();

bool isRenderAborted();

/// Aborts the render, reporting `text` if given, unless it has been aborted this way before. Any thread may
/// call it.
void abortOnce(const char* text = nullptr);
void abortOutOfMemory();
