// As on Windows, `set` hands its signal straight to the threads that are waiting, so a `reset` or a
// second `set` that follows at once cannot take it from them.
#include "foundation/os/event.h"

#include <semaphore.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <ctime>
#include <mutex>
#include <new>

namespace os {
namespace {

/// One waiting thread. The first to claim it, an event or its own time-out, ends the wait.
class Waiter {
public:
    Waiter() { sem_init(&wakeUp, 0, 0); }
    ~Waiter() { sem_destroy(&wakeUp); }

    bool claim(const void* claimant) {
        const void* nobody = nullptr;
        if (!winner.compare_exchange_strong(nobody, claimant)) return false;
        sem_post(&wakeUp);
        return true;
    }

    bool wasClaimedBy(const void* claimant) const { return winner == claimant; }

    void sleep() {
        while (sem_wait(&wakeUp) != 0) {
        }
    }

    void sleep(std::chrono::milliseconds limit) {
        using namespace std::chrono;
        const nanoseconds end = steady_clock::now().time_since_epoch() + limit;
        const timespec deadline{end / 1s, (end % 1s).count()};
        while (sem_clockwait(&wakeUp, CLOCK_MONOTONIC, &deadline) != 0 && errno == EINTR) {
        }
        claim(this);
    }

private:
    sem_t wakeUp;
    std::atomic<const void*> winner = nullptr;
};

class Registration;

struct State {
    std::mutex mutex;
    Registration* waiting = nullptr;
    Event::Reset mode;
    bool signalled = false;

    /// Gives the signal, if there is one, to `waiter`. The mutex is held.
    void offerTo(Waiter& waiter) {
        if (signalled && waiter.claim(this)) signalled = mode == Event::Reset::manual;
    }
};

/// Keeps a waiter in an event's queue. Leaving takes the event's mutex, so a wait never returns
/// while the `set` that ended it is still using the event or the waiter.
class Registration {
public:
    Registration(State& event, Waiter& thread) : waiter(thread), state(event) {
        const std::scoped_lock lock(state.mutex);
        state.offerTo(waiter);
        linkTo(nullptr) = this;
    }

    ~Registration() {
        const std::scoped_lock lock(state.mutex);
        linkTo(this) = next;
    }

    bool won() const { return waiter.wasClaimedBy(&state); }

    Waiter& waiter;
    Registration* next = nullptr;

private:
    Registration*& linkTo(const Registration* target) {
        Registration** link = &state.waiting;
        while (*link != target) link = &(*link)->next;
        return *link;
    }

    State& state;
};

State& stateIn(std::byte* storage) {
    return *std::launder(reinterpret_cast<State*>(storage));
}

} // namespace

Event::Event(Reset mode) {
    static_assert(sizeof(State) <= sizeof native);
    new (native) State{.mutex = {}, .mode = mode};
}

Event::~Event() {
    stateIn(native).~State();
}

bool Event::isValid() const {
    return true;
}

void Event::set() {
    State& state = stateIn(native);
    const std::scoped_lock lock(state.mutex);
    state.signalled = true;
    for (Registration* entry = state.waiting; entry; entry = entry->next) state.offerTo(entry->waiter);
}

void Event::reset() {
    State& state = stateIn(native);
    const std::scoped_lock lock(state.mutex);
    state.signalled = false;
}

void Event::wait() {
    Waiter waiter;
    const Registration registration(stateIn(native), waiter);
    waiter.sleep();
}

bool Event::wait(int milliseconds) {
    Waiter waiter;
    const Registration registration(stateIn(native), waiter);
    if (milliseconds > 0)
        waiter.sleep(std::chrono::milliseconds(milliseconds));
    else
        waiter.claim(&waiter);
    return registration.won();
}

bool Event::waitUnlessMessage(int milliseconds) {
    return wait(milliseconds);
}

Event& Event::waitForEither(Event& first, Event& second) {
    Waiter waiter;
    const Registration withFirst(stateIn(first.native), waiter);
    const Registration withSecond(stateIn(second.native), waiter);
    waiter.sleep();
    return withFirst.won() ? first : second;
}

} // namespace os
