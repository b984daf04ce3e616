#pragma once

#include "platform/host/node.h"

/// Whether `key` occurs in the node's user properties, even inside another key, with an "=" later on its
/// line. If a number follows, with "." or "," as its decimal point, it is stored in `value`. Properties
/// that lack a final line break are given one.
bool readNodeUserPropFloat(INode& node, const char16_t* key, float& value);
