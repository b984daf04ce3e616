#pragma once

#include "foundation/ruxutils/progress_callback.h"

#include <atomic>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

namespace standin {

/// The renderer's progress display: it keeps the abort switch and the messages. Any thread may use it.
class RenderProgress final : public RuxUtils::ProgressCallback {
public:
    struct Message {
        RuxUtils::MessageLevel level;
        std::string text;
    };

    void setProgress(int value) override { progress = value; }
    int getProgress() override { return progress; }
    void setText(const char*) override {}
    int getAbort() override;
    void setAbort(int abort) override;
    bool canUpdate() override { return false; }
    void update() override {}
    void threadsBegin() override {}
    void threadsEnd() override {}
    PRINTF_FORMAT(3, 0)
    void vprint(RuxUtils::MessageLevel level, const char* format, va_list arguments) override;

    /// The messages since the last call.
    std::vector<Message> takeMessages();

    /// When set, it is asked at each poll, and true raises the abort switch. Change it only between renders.
    std::function<bool()> userCancels;

private:
    std::atomic<int> progress = 0;
    std::atomic<int> aborted = 0;
    std::mutex mutex;
    std::vector<Message> messages;
};

/// What `getRuxoProgressCallback` answers.
RenderProgress& renderProgress();

} // namespace standin
