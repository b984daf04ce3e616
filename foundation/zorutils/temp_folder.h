#pragma once

#include "foundation/zorutils/string.h"

/// Sets `folder` to the product's folder on the system drive, with a closing separator, and returns it.
/// The folder is made when it is missing.
ZORUtils::ZorString& getTempFolder(ZORUtils::ZorString& folder);
