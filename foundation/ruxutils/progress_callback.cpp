/*
 * Holds a progress total and a table of listeners, and formats messages for output. The print
 * methods differ only in their level and all end in `vprint`. An error chain goes the same way,
 * one line for each record.
 */
#include "foundation/ruxutils/progress_callback.h"

#include "foundation/ruxutils/char_buffer.h"

#include <algorithm>

namespace RuxUtils {
namespace {

constexpr int usualErrorLineSize = 500;

// Code 5 with both other parts gives "[where] 5: text"; without them it gives just "5".
void describe(const ErrorRecord& error, CharBuffer& line) {
    if (error.where) {
        line.appendText("[");
        line.appendText(error.where);
        line.appendText("] ");
    }
    line.appendInteger(error.code);
    if (error.text[0]) {
        line.appendText(": ");
        line.appendText(error.text);
    }
}

} // namespace

// Sets a true 0, which `setTotal` cannot do, and returns 1 whatever the total was.
int ProgressCallback::resetTotal() {
    totalCounter = 0;
    return 1;
}

int ProgressCallback::setTotal(int value) {
    // Stores at least 1, so 0 becomes 1, and returns the total it replaced.
    return totalCounter.exchange(std::max(value, 1));
}

int ProgressCallback::getTotal() {
    return totalCounter;
}

void ProgressCallback::addTotal(int amount) {
    // Unlike `setTotal` this sets no lower bound, so a negative amount can take the total below 1.
    totalCounter += amount;
}

void ProgressCallback::setAbort(int abort) {
    // A listener may change the table while it is told.
    for (int i = 0; i < listeners.count(); ++i) listeners[i]->onAbort(abort);
}

bool ProgressCallback::addListener(ProgressListener* listener) {
    // Each listener is held once, so one removal is enough. False means a duplicate or a failed
    // append.
    return !hasListener(listener) && listeners.append(listener);
}

bool ProgressCallback::removeListener(ProgressListener* listener) {
    // The last listener fills the gap, so order is not kept: removing A from A, B, C leaves C, B.
    ProgressListener** place = std::ranges::find(listeners, listener);
    if (place == listeners.end()) return false;
    *place = listeners.last();
    listeners.truncate(listeners.count() - 1);
    return true;
}

bool ProgressCallback::hasListener(ProgressListener* listener) {
    return std::ranges::find(listeners, listener) != listeners.end();
}

void ProgressCallback::printErrors(const ErrorHandle& errors) {
    // The loop below then has no record to visit.
    if (!errors) print(MessageLevel::always, "%s", "No error");
    char storage[usualErrorLineSize];
    CharBuffer line(storage, sizeof storage);
    for (const ErrorRecord* error = errors.get(); error; error = error->next) {
        line.clear();
        // Indents the records after the first, to show that they belong to it.
        if (error != errors.get()) line.appendText("  ");
        describe(*error, line);
        // Passed as an argument because error text may contain percent signs.
        print(MessageLevel::always, "%s", line.text());
    }
}

void ProgressCallback::print(MessageLevel level, const char* format, ...) {
    va_list arguments;
    va_start(arguments, format);
    vprint(level, format, arguments);
    va_end(arguments);
}

// Variadic arguments cannot be handed on to `print`, so each method opens its own list for
// `vprint`.
void ProgressCallback::printDebug(const char* format, ...) {
    va_list arguments;
    va_start(arguments, format);
    vprint(MessageLevel::debug, format, arguments);
    va_end(arguments);
}

void ProgressCallback::printWarning(const char* format, ...) {
    va_list arguments;
    va_start(arguments, format);
    vprint(MessageLevel::warning, format, arguments);
    va_end(arguments);
}

void ProgressCallback::printError(const char* format, ...) {
    va_list arguments;
    va_start(arguments, format);
    vprint(MessageLevel::error, format, arguments);
    va_end(arguments);
}

void ProgressCallback::printInfo(const char* format, ...) {
    va_list arguments;
    va_start(arguments, format);
    vprint(MessageLevel::info, format, arguments);
    // After `vprint` has read the list, it is fit only for `va_end`, which must run in this same
    // function.
    va_end(arguments);
}

} // namespace RuxUtils
