#pragma once

// The small types that all code above the foundation uses without their namespaces.
#include "foundation/ruxutils/flags.h"
#include "foundation/ruxutils/heap.h"
#include "foundation/ruxutils/math/color.h"
#include "foundation/ruxutils/math/transform.h"
#include "foundation/ruxutils/math/vec3i.h"
#include "foundation/zorutils/array.h"
#include "foundation/zorutils/string.h"

using RuxUtils::AColor;
using RuxUtils::Box;
using RuxUtils::clampOrLow;
using RuxUtils::Color;
using RuxUtils::faintestColorSum;
using RuxUtils::Flags;
using RuxUtils::HeapObject;
using RuxUtils::largeFloat;
using RuxUtils::mix;
using RuxUtils::pi;
using RuxUtils::roundingMargin;
using RuxUtils::saturateToInt;
using RuxUtils::sqr;
using RuxUtils::toIntOrLowest;
using RuxUtils::Transform;
using RuxUtils::Vector;
using ZORUtils::LargeArray;
using ZORUtils::OwnedArray;
using ZORUtils::Vec3i;
using ZORUtils::ZeroedArray;
using ZORUtils::ZorArray;
using ZORUtils::ZorString;
