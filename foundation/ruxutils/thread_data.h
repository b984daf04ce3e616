#pragma once

#include "foundation/os/thread_local_slot.h"
#include "foundation/ruxutils/aligned_memory.h"
#include "foundation/ruxutils/element_pool.h"
#include "foundation/ruxutils/tag_data_provider.h"
#include "foundation/ruxutils/thread_manager.h"

#include <array>
#include <atomic>

namespace RuxUtils {

/// Counts the workers of one `ThreadManager::run` that are still at work.
struct CompletionCounter {
    InterlockedCounter running;
    Event finished{Event::Reset::manual};
    /// Under the list lock.
    bool inUse = false;

    void countDown() {
        if (running.decrement() == 0) finished.set();
    }
};

/// What a worker is to do: a task, or its share of a procedure.
struct Assignment {
    ThreadProcedure* task = nullptr;
    int64_t taskArgument = 0;
    MultiThreadProcedure* procedure = nullptr;
    /// Null when nobody reads the progress.
    InterlockedCounter* progress = nullptr;
    CompletionCounter* completion = nullptr;
    int threadIndex = 0;
    int threadCount = 1;
};

/// One worker of the thread manager: a thread that serves a queue of messages. The thread never
/// outlives the record, because deleting the record joins it.
class alignas(blockAlignment) ThreadData : public ThreadTagDataProvider {
public:
    enum class State : int32_t { idle, busy, exited, reserved, starting };
    using Name = std::array<char, 256>;

    static void* operator new(size_t bytes, std::align_val_t) noexcept { return alignedMalloc(bytes); }
    static void operator delete(void* memory, std::align_val_t) noexcept { alignedFree(memory); }

    /// The thread will store its record in `slot`, and leave its tag names to `main` when it quits.
    ThreadData(os::ThreadLocalSlot& slot, MainThreadTagDataProvider& main) : self(slot), mainRecord(main) {}
    ~ThreadData() { thread.join(); }

    /// Starts the thread, reserved for the caller. False when memory or threads have run out.
    bool start(int stackBytes);

    State state() const { return currentState; }

    /// Claims the worker if it is idle. The caller must then call `assign` or `cancelReservation`.
    bool tryReserve();
    void assign(const Assignment& work);
    void cancelReservation() { currentState = State::idle; }

    /// Asks the thread to end after its work. It must no longer be possible to reserve the worker.
    void postQuit();

    /// Ends the thread in the middle of its work; false when it lives on.
    bool kill();

    /// For the worker's own thread.
    int threadIndex() const { return assignment.threadIndex; }

    /// The name of the latest work; empty when it had none.
    Name workName();

    os::Thread thread;
    /// Chains the workers that have left the pool without ending.
    ThreadData* nextStraggler = nullptr;

private:
    enum class Message : int32_t { runProcedure = 4096, quit = 4097, runTask = 4098 };

    struct MessageNode {
        Message code = Message::quit;
        MessageNode* next = nullptr;
    };

    void post(Message code);
    Message awaitMessage();
    void serve();
    void beginWork(const char* name);
    void runProcedure();
    void runTask();
    void retire();

    os::ThreadLocalSlot& self;
    MainThreadTagDataProvider& mainRecord;
    std::atomic<State> currentState = State::starting;
    Assignment assignment;

    /// Guards the queue and the name.
    CriticalSection queueLock{CriticalSection::spinning};
    ElementPool<MessageNode, 100> messageNodes;
    MessageNode* head = nullptr;
    MessageNode* tail = nullptr;
    Event wake;
    Name name = {};
};

/// The workers of a thread manager, oldest first.
struct WorkerList {
    /// Taken before any memory record's lock.
    CriticalSection lock;
    /// A slot is null once its worker has been told to quit.
    SequenceST<ThreadData*, 10> slots;
};

} // namespace RuxUtils
