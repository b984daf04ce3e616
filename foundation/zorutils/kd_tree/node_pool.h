#pragma once

#include "foundation/ruxutils/heap.h"
#include "foundation/ruxutils/sync.h"

#include <utility>

namespace ZORUtils {

/// Hands out runs of nodes from large pages, to any thread. Nodes are only freed all at once.
template <typename Node>
class NodePool {
public:
    NodePool() = default;
    NodePool(const NodePool&) = delete;
    NodePool& operator=(const NodePool&) = delete;
    ~NodePool() { clear(); }

    /// `count` fresh nodes side by side, or null when memory is short.
    Node* allocate(int count) {
        const RuxUtils::CriticalSectionLock guard(lock);
        if (used + count > pageSize) {
            Page* page = new Page;
            if (!page) return nullptr;
            page->older = current;
            current = page;
            used = 0;
        }
        used += count;
        return current->nodes + used - count;
    }

    void clear() {
        while (current) delete std::exchange(current, current->older);
        used = pageSize;
    }

private:
    static constexpr int pageSize = 1024;

    struct Page : RuxUtils::HeapObject {
        Page* older = nullptr;
        Node nodes[pageSize];
    };

    RuxUtils::CriticalSection lock{RuxUtils::CriticalSection::spinning};
    Page* current = nullptr;
    int used = pageSize;
};

} // namespace ZORUtils
