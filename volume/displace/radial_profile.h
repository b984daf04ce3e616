#pragma once

/// The gain of a smooth low pass at `frequency` cycles per cell, which is not negative: 1 at 0, a shallow
/// negative lobe near 0.42, and 0 from 0.5 on.
float radialProfile(float frequency);
