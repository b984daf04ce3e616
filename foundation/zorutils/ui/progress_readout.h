#pragma once

#include <cstdint>
#include <optional>
#include <span>

namespace ZORUtils {

/// Writes a duration as "hh:mm:ss.t"; the hours do not wrap.
void formatDuration(int64_t milliseconds, std::span<char> out);

/// Decides what the progress window shows, and how often. Times are those of `os::tickCount`.
class ProgressReadout {
public:
    static constexpr int fullBar = 65535;

    struct Reading {
        char times[80]; ///< The time spent and the estimated total.
        int bar;
    };

    void start(uint32_t now);

    /// Nothing without a total, and nothing within 100 ms of the last reading.
    std::optional<Reading> read(uint32_t now, int progress, int total);

private:
    uint32_t startTick = 0;
    std::optional<uint32_t> lastReadingTick;
};

} // namespace ZORUtils
