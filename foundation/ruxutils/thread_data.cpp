#include "foundation/ruxutils/thread_data.h"

#include "foundation/os/clock.h"
#include "foundation/os/denormals.h"
#include "foundation/ruxutils/debug_print.h"
#include "foundation/ruxutils/text.h"

#include <cstring>

namespace RuxUtils {

bool ThreadData::start(int stackBytes) {
    // The queue never holds more than one block of nodes, so with that block posting cannot fail.
    MessageNode* node = messageNodes.take();
    if (!node) return false;
    messageNodes.giveBack(node);

    const auto body = [](void* worker) { static_cast<ThreadData*>(worker)->serve(); };
    return tagNames.isValid() && wake.isValid() && thread.start(body, this, size_t(std::max(stackBytes, 0)));
}

bool ThreadData::tryReserve() {
    State expected = State::idle;
    return currentState.compare_exchange_strong(expected, State::reserved);
}

void ThreadData::assign(const Assignment& work) {
    assignment = work;
    adoptCurrentTag();
    post(work.procedure ? Message::runProcedure : Message::runTask);
}

void ThreadData::postQuit() {
    // A dispatch that is under way must get its message in first.
    for (State now = state(); now == State::starting || now == State::reserved; now = state()) os::sleep(1);
    post(Message::quit);
}

bool ThreadData::kill() {
    if (!thread.kill()) return false;
    if (assignment.completion) assignment.completion->countDown();
    currentState = State::exited;
    return true;
}

ThreadData::Name ThreadData::workName() {
    const CriticalSectionLock lock(queueLock);
    return name;
}

void ThreadData::post(Message code) {
    const CriticalSectionLock lock(queueLock);
    MessageNode* node = messageNodes.take();
    *node = {code, nullptr};
    (head ? tail->next : head) = node;
    tail = node;
    // Once the lock is free, the worker may finish, quit and be deleted.
    wake.set();
}

ThreadData::Message ThreadData::awaitMessage() {
    for (;; wake.wait()) {
        const CriticalSectionLock lock(queueLock);
        if (!head) continue;
        const Message code = head->code;
        messageNodes.giveBack(std::exchange(head, head->next));
        return code;
    }
}

void ThreadData::serve() {
    self.set(this);
    // The reservation may have been cancelled already.
    State starting = State::starting;
    currentState.compare_exchange_strong(starting, State::reserved);
    {
        const CriticalSectionLock lock(memoryLock);
        ruxallocInitializeForCurrentThread();
    }
    for (;;) {
        switch (awaitMessage()) {
        case Message::runProcedure: runProcedure(); break;
        case Message::runTask: runTask(); break;
        case Message::quit: return retire();
        }
    }
}

void ThreadData::beginWork(const char* newName) {
    if (newName && std::strcmp(newName, name.data()) != 0) os::setThreadName(newName);
    {
        // A copy, because the work may be deleted before a slow exit is reported.
        const CriticalSectionLock lock(queueLock);
        copyStringN(name.data(), newName ? newName : "", int(name.size()));
    }
    os::flushDenormalsToZero();
    lendToRenderer();
}

void ThreadData::runProcedure() {
    currentState = State::busy;
    MultiThreadProcedure& procedure = *assignment.procedure;
    if (procedure.abortWord.get() == 0) {
        InterlockedCounter unreadProgress;
        beginWork(procedure.getName());
        procedure.run(&procedure.abortWord, assignment.progress ? assignment.progress : &unreadProgress,
                      assignment.threadIndex, assignment.threadCount);
        takeBackFromRenderer();
    }
    // Idle first, so that the caller's next run finds this worker free.
    CompletionCounter* completion = std::exchange(assignment.completion, nullptr);
    currentState = State::idle;
    completion->countDown();
}

void ThreadData::runTask() {
    currentState = State::busy;
    beginWork(assignment.task->getName());
    assignment.task->run(assignment.taskArgument);
    takeBackFromRenderer();
    currentState = State::idle;
}

void ThreadData::retire() {
    debugPrint("[WinThreadManager] Terminating thread %i\n", assignment.threadIndex);
    {
        const CriticalSectionLock lock(memoryLock);
        mainRecord.gatherFrom(*this);
        ruxallocTerminateForCurrentThread();
    }
    debugPrint("[WinThreadManager] Thread is terminating\n");
    currentState = State::exited;
}

} // namespace RuxUtils
