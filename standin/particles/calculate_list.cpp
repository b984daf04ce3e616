/*
 * Queues nodes and runs them in the order they were added.
 */
#include "standin/particles/calculate_list.h"

#include <algorithm>

TP_CalculateList* TP_CreateCalculateList() {
    return new standin::CalculateList;
}

namespace standin {

void CalculateList::addNode(InOutNode* node) {
    auto* added = static_cast<OperatorNode*>(node);
    // A node that has run stays listed until the run ends, so adding it again during the run does
    // nothing.
    if (std::ranges::count(nodes, added) == 0) nodes.push_back(added);
}

void CalculateList::runForParticle(DYN& dyn) {
    // A node that runs may add others.
    for (size_t next = 0; next < nodes.size(); ++next) nodes[next]->calculate(dyn);
    nodes.clear();
}

} // namespace standin
