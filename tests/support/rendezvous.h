#pragma once

#include "foundation/os/event.h"

#include <atomic>

namespace test {

/// Holds threads back until all of them have arrived, once. MinGW's `std::latch` can lose its wake-up.
class Rendezvous {
public:
    explicit Rendezvous(int threads) : missing(threads) {}

    void arriveAndWait() {
        if (--missing == 0) complete.set();
        complete.wait();
    }

private:
    std::atomic<int> missing;
    os::Event complete{os::Event::Reset::manual};
};

} // namespace test
