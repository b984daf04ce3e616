#pragma once

#include "platform/simulator/qnd_tree.h"

/// Writes the boxes of each level of a built tree to "<pathPrefix>_<level>.obj", for a look in a 3D viewer.
/// Level 0 is the tree's bounds; level 1, the root, has no box of its own. A file that cannot be written is
/// left out.
void dumpTreeToOBJ(const QNDTree& tree, const char* pathPrefix);
