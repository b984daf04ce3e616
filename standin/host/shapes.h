#pragma once

#include "platform/host/mesh.h"

namespace standin {

/// A closed box of twelve faces in no smoothing group.
void makeBox(Mesh& mesh, const Box& box);

/// A closed, smooth sphere around the origin, with `rings` bands from pole to pole.
void makeSphere(Mesh& mesh, float radius, int rings = 16);

} // namespace standin
