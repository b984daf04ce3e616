#pragma once

#include "foundation/os/utf16.h"

namespace RuxUtils {

// The conversions live in the layer below, whose Windows calls need them for every path.
using os::utf16ToUtf8;
using os::utf8ToUtf16;

} // namespace RuxUtils
