#pragma once

// Where things stand over the shutter interval of a particle shader's prepared time.
class ParameterAccessor;
class ParticleShaderRuxoMax;

/// Takes the shutter from the renderer, and lets the "moblur" setting overrule whether it blurs.
void setupShutter(ParticleShaderRuxoMax& shader, ParameterAccessor& settings);

/// Updates the cutter's and the glass's meshes, and places them at both ends of the shutter.
void placeMeshes(ParticleShaderRuxoMax& shader);

/// Says what space the maps are sampled in: the fog's grid, the linked liquid's grid, or the world.
void placeMaps(ParticleShaderRuxoMax& shader);
