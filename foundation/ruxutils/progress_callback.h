#pragma once

#include "foundation/ruxutils/error_record.h"
#include "foundation/ruxutils/grow_table.h"
#include "foundation/ruxutils/plugin_base.h"
#include "foundation/ruxutils/printf_format.h"

#include <atomic>
#include <cstdarg>
#include <cstdint>

namespace RuxUtils {

/// How grave a message is: the lower, the graver.
enum class MessageLevel : int32_t {
    always = 0,
    error = 9998,
    warning = 19998,
    info = 20000,
    progress = 30000,
    debug = 39998,
};

/// Hears of every `ProgressCallback::setAbort`.
class ProgressListener {
public:
    virtual ~ProgressListener() = default;
    virtual void onAbort(int abort) = 0;
};

/// What a long operation reports its progress and its messages to, and asks whether to stop.
/// The total may be used from any thread, the listeners from one at a time.
class ProgressCallback : public PluginBase {
public:
    /// Sets the total to 0 and returns 1.
    virtual int resetTotal();
    /// Sets the progress value that means "done", at least 1, and returns the old one.
    virtual int setTotal(int value);
    virtual int getTotal();
    virtual void addTotal(int amount);

    virtual void setProgress(int value) = 0;
    virtual int getProgress() = 0;
    virtual void setText(const char* text) = 0;

    /// Nonzero asks the operation to stop.
    virtual int getAbort() = 0;
    /// Tells the listeners. An override calls this and stores the value.
    virtual void setAbort(int abort);
    /// The listener is not owned. False when it is listed already or memory runs out.
    virtual bool addListener(ProgressListener* listener);
    /// The last listener takes the place of the removed one. False when it is not listed.
    virtual bool removeListener(ProgressListener* listener);
    virtual bool hasListener(ProgressListener* listener);

    /// Whether a waiting thread should call `update`, which redraws and handles input.
    virtual bool canUpdate() = 0;
    virtual void update() = 0;

    PRINTF_FORMAT(3, 4) virtual void print(MessageLevel level, const char* format, ...);

    /// These two enclose a run of the thread manager's workers.
    virtual void threadsBegin() = 0;
    virtual void threadsEnd() = 0;

    /// These two enclose one long operation.
    virtual void begin() {}
    virtual void end() {}

    PRINTF_FORMAT(2, 3) virtual void printDebug(const char* format, ...);
    PRINTF_FORMAT(2, 3) virtual void printWarning(const char* format, ...);
    /// Prints one message for each error of the chain, the newest first.
    virtual void printErrors(const ErrorHandle& errors);
    PRINTF_FORMAT(2, 3) virtual void printError(const char* format, ...);
    PRINTF_FORMAT(2, 3) virtual void printInfo(const char* format, ...);
    /// Every message ends up here.
    PRINTF_FORMAT(3, 0) virtual void vprint(MessageLevel level, const char* format, va_list arguments) = 0;

private:
    std::atomic<int32_t> totalCounter = 0;
    GrowTable<ProgressListener*> listeners;
};

} // namespace RuxUtils
