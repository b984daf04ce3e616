#pragma once

#include "platform/host/reference.h"

namespace standin {

/// Copies an object with all that it refers to, as the host's "Copy" does. The caller owns the copy, which
/// is null when the object cannot be copied.
ReferenceTarget* cloneHierarchy(ReferenceTarget& root);

} // namespace standin
