/*
 * Declares a queue of nodes that fills while a step runs and is emptied after each run.
 */
#pragma once

#include "standin/particles/operator_node.h"

namespace standin {

class CalculateList final : public TP_CalculateList, public MaxHeapOperators {
public:
    void DeleteThis() override { delete this; }
    void addNode(InOutNode* node) override;
    void runForParticle(DYN& dyn) override;
    void finishStep(DYN&) override { nodes.clear(); }

private:
    // Borrowed from whoever owns the graph; clearing the list deletes no node.
    std::vector<OperatorNode*> nodes;
};

} // namespace standin
