/*
 * Keeps what a job reports so that a test can check it afterwards. The progress, abort and update
 * values are atomic, so several threads may touch them at once; the vectors and the thread-run
 * counters are plain and need one thread at a time.
 */
#pragma once

#include "foundation/ruxutils/progress_callback.h"
#include "foundation/ruxutils/text.h"

#include <atomic>
#include <string>
#include <utility>
#include <vector>

namespace test {

/// A progress callback that remembers what it is told. Texts and messages come from one thread at a time.
class RecordingProgress : public RuxUtils::ProgressCallback {
public:
    using Message = std::pair<RuxUtils::MessageLevel, std::string>;

    void setProgress(int value) override { progress = value; }
    int getProgress() override { return progress; }
    void setText(const char* text) override { texts.emplace_back(text); }
    int getAbort() override { return aborted; }
    void setAbort(int abort) override {
        // The base class is told as well, while getAbort answers from the field set next.
        ProgressCallback::setAbort(abort);
        aborted = abort;
    }
    bool canUpdate() override { return true; }
    void update() override { ++updates; }
    void threadsBegin() override { ++threadRunsBegun; }
    void threadsEnd() override { ++threadRunsEnded; }

    PRINTF_FORMAT(3, 0)
    void vprint(RuxUtils::MessageLevel level, const char* format, va_list arguments) override {
        char text[2048];
        // The buffer bounds the text to 2047 characters and a terminator. The message is then
        // stored as a copy, so it outlives the buffer.
        RuxUtils::safeVsnprintf(text, sizeof text, format, arguments);
        messages.emplace_back(level, text);
    }

    std::atomic<int> progress = 0;
    std::atomic<int> aborted = 0;
    std::atomic<int> updates = 0;
    int threadRunsBegun = 0;
    int threadRunsEnded = 0;
    std::vector<std::string> texts;
    std::vector<Message> messages;
};

} // namespace test
