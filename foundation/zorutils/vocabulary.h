#pragma once

// The small types that all code above the foundation uses without their namespaces.
#include "foundation/ruxutils/flags.h"
#include "foundation/ruxutils/heap.h"
#include "foundation/ruxutils/math/color.h"
#include "foundation/ruxutils/math/transform.h"
#include "foundation/ruxutils/math/vec3i.h"

using RuxUtils::AColor;
using RuxUtils::Box;
using RuxUtils::clampOrLow;
using RuxUtils::Color;
using RuxUtils::Flags;
using RuxUtils::HeapObject;
using RuxUtils::largeFloat;
using RuxUtils::mix;
using RuxUtils::pi;
using RuxUtils::saturateToInt;
using RuxUtils::sqr;
using RuxUtils::Transform;
using RuxUtils::Vector;
using ZORUtils::Vec3i;
