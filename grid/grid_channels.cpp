/*
 * Maps channel ids to the fixed names that imported files and mapping texts use for them.
 */
#include "grid/grid_channels.h"

const char* GridChannels::importName(int channel) {
    switch (channel) {
    case ChT: return "Temperature_zor";
    case ChSmoke: return "Smoke_zor";
    case ChSpeed: return "Speed_zor";
    case ChVelX: return "VelocityX_zor";
    case ChVelY: return "VelocityY_zor";
    case ChVelZ: return "VelocityZ_zor";
    case ChRed: return "ColorR_zor";
    case ChGreen: return "ColorG_zor";
    case ChBlue: return "ColorB_zor";
    case ChFuel: return "Fuel_zor";
    case ChWaveletEnergy: return "WaveletEnergy_zor";
    case ChAdvOriginX: return "AdvectionOriginX_zor";
    case ChAdvOriginY: return "AdvectionOriginY_zor";
    case ChAdvOriginZ: return "AdvectionOriginZ_zor";
    case ChWaveletU: return "WaveletU_zor";
    case ChWaveletV: return "WaveletV_zor";
    case ChWaveletW: return "WaveletW_zor";
    case ChVisc: return "Viscosity_zor";
    case ChTexU: return "TexU_zor";
    case ChTexV: return "TexV_zor";
    case ChTexW: return "TexW_zor";
    // Takes in `ChNone`, the unassigned ids 11 to 13, `ChRGB32` and anything out of range. The
    // result is never null, and as a string literal it must not be freed.
    default: return "";
    }
}
