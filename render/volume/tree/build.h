#pragma once

#include "platform/simulator/qnd_tree.h"

/// Builds the hierarchy unless that has been done, once however many threads ask. When memory runs out the
/// tree is released and marked `failed`, and the answer is false. What is added later stays outside it.
bool ensureBuilt(QNDTree& tree);

/// Gives a thread its bitmap and its entry buffer, unless it has them. False when memory is short.
bool ensureThreadBuffers(QNDTree& tree, int thread);
