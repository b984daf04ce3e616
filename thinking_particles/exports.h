#pragma once

// The functions that thinking_particles_zor exports; thinking_particles_zor.def lists the same. The library
// takes no lock: no two threads may call it, or evaluate its operators, at once.

class ClassDesc2;
class FrameLoader;

extern "C" {

/// The descriptors last as long as the library.
void getTPOperatorsClassDesc(ClassDesc2** birth, ClassDesc2** force, ClassDesc2** sample);
/// Whether the particle host is version 6.7 or later.
bool isTPVersionSupported();
/// Registers each operator once. While the particle host is absent it does nothing, and may be called again.
void registerTPOperators();
/// Gives the frames that the operators hold back to the loader; without a loader, forgets them.
void releaseCachedFrames();
/// The loader stays the caller's, and may be null. Release the frames of the previous one first.
void setFrameLoader(FrameLoader* loader);
}
