#pragma once

#include "foundation/zorutils/string.h"

/// Sets `folder` to the product's folder on the system drive, with a closing separator, and returns it.
/// The folder is made when it is missing. When memory runs out, `folder` is left empty: no part of the
/// path is given, since a path without its folder names the root of the drive.
ZORUtils::ZorString& getTempFolder(ZORUtils::ZorString& folder);
