#pragma once

#include "foundation/zorutils/parallel.h"

namespace test {

/// While it lives, parallel passes run on a real thread manager. Declare it before the objects that
/// use it. Its workers keep their heap blocks until it goes, so a test that counts blocks makes the
/// pool inside the counted stretch.
class ThreadPool {
public:
    ThreadPool() { ZORUtils::ZorParallel::setThreadManager(owned); }
    ThreadPool(const ThreadPool&) = delete;
    ~ThreadPool() {
        ZORUtils::ZorParallel::releaseThreadManager();
        RuxUtils::deleteWinThreadManager(owned);
    }

    /// Null only when the heap refused it.
    RuxUtils::ThreadManager* manager() const { return owned; }

private:
    RuxUtils::ThreadManager* const owned = RuxUtils::newWinThreadManager();
};

} // namespace test
