#pragma once

namespace standin {

class Stage;

/// The simulator warns of what costs memory for each copy of a node that an instancer makes many of: the
/// fire lights that its copies do not get, and the light cache and optimised grids of each copy. It gives
/// that advice for a node that is its own one copy too. Mutes it, in the simulator's own table of muted
/// messages, for every simulator of `stage` that shows as one instance; the library then logs it as muted.
void muteInstancingAdvice(Stage& stage);

} // namespace standin
