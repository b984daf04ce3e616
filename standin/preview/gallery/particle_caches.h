#pragma once

#include "standin/simulator/tuvo_writer.h"

// The gallery's caches of particles. Their cells are the simulator's units, with z upwards.

namespace standin {

/// "Foam": a heap of suds on the origin.
TuvoFrame makeSuds();
/// "Bubbles": streams that rise from the floor.
TuvoFrame makeBubbleStreams();
/// "Splashes", the drops of a ring of jets, and "Mist", which drifts away from them.
TuvoFrame makeFountain();
/// "Mist": billows that lie on the floor.
TuvoFrame makeFogBank();

} // namespace standin
