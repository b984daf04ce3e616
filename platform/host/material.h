#pragma once

#include "platform/host/reference.h"

/// What a node's surface is made of. A renderer finds its own side of it through GetInterface.
class Material : public ReferenceTarget {};
