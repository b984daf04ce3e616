#pragma once

#include <cstddef>

namespace os {

/// A signal that threads wait for. It starts unset and must not be moved in memory. A thread that
/// it has woken may destroy it at once, even if the call to `set` has not returned yet.
class Event {
public:
    enum class Reset {
        automatic, ///< Each `set` lets one wait through.
        manual,    ///< Every wait goes through until `reset`.
    };

    explicit Event(Reset mode = Reset::automatic);
    ~Event();
    Event(const Event&) = delete;
    Event& operator=(const Event&) = delete;

    /// False when the system could not make the event; waits then end at once, unsignalled.
    bool isValid() const;

    void set();
    void reset();

    void wait();
    /// False when the time ran out. With 0 it only looks.
    bool wait(int milliseconds);

    /// Like `wait`, but also gives up as soon as a window message awaits the calling thread.
    bool waitUnlessMessage(int milliseconds);

    /// Waits for one of two events and returns it, `first` when both are set. The other one keeps
    /// its signal.
    static Event& waitForEither(Event& first, Event& second);

private:
    /// Room for the system's state, whichever it is; each system's source checks that its own fits.
    static constexpr size_t nativeSize = 56;
    alignas(8) std::byte native[nativeSize];
};

} // namespace os
