/*
 * Serves one progress object to the whole process. Abort requests, whether from setAbort or from
 * the `userCancels` callback, end in one atomic flag, and messages gather behind a mutex until
 * takeMessages collects them.
 */
#include "standin/renderer/host_plugin/render_progress.h"

#include "foundation/ruxutils/text.h"
#include "platform/renderer/host_plugin/entry_points.h"

RuxUtils::ProgressCallback* RuxUtils::getRuxoProgressCallback() {
    return &standin::renderProgress();
}

namespace standin {

int RenderProgress::getAbort() {
    // A cancellation sticks: after one true answer, polls return 1 until setAbort(0) is called.
    if (userCancels && userCancels()) setAbort(1);
    return aborted;
}

void RenderProgress::setAbort(int abort) {
    ProgressCallback::setAbort(abort);
    aborted = abort;
}

void RenderProgress::vprint(RuxUtils::MessageLevel level, const char* format, va_list arguments) {
    char text[2048];
    RuxUtils::safeVsnprintf(text, sizeof text, format, arguments);
    // Taken only after the formatting, so that threads hold up one another just for the append.
    const std::lock_guard lock(mutex);
    messages.push_back({level, text});
}

std::vector<RenderProgress::Message> RenderProgress::takeMessages() {
    const std::lock_guard lock(mutex);
    return std::exchange(messages, {});
}

RenderProgress& renderProgress() {
    static RenderProgress progress;
    return progress;
}

} // namespace standin
