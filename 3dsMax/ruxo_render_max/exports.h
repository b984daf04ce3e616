#pragma once

// The functions that zorvane_ruxo exports; zorvane_ruxo.def lists the same. The main plug-in looks each up
// by name and calls it through its `decltype`.

#include "foundation/os/module.h"
#include "platform/host/types.h"

class AtmosphericVolumes;
class FireLightDesc;
class FrameDataArray;
class INode;
class IParticleShader3dsMax;
class IVolumeShader3dsMax;
class MesherCamera;
class Object;
class ParticleShaderRecord;
class RenderProgressHelper;
class ShadeContext;
class SimulatorRecord;
class ViewExp;
class VolumeShader;
struct MesherCameraSetup;
struct SharedGlobals;
struct UIThreadRecord;

namespace RuxUtils {
class RuxRenderObject;
}

extern "C" {

// Setting up and shutting down, with no render running.

/// The records stay the caller's, and must last until the library is unloaded.
void zorRuxoPassGlobals(os::ModuleHandle instance, SharedGlobals* globals, FrameDataArray* frames,
                        UIThreadRecord* uiThreads);
/// Starts the worker threads' manager, the progress helper and the log. Each call needs one release.
void zorRuxoInitRuxoSpecificGlobals();
void zorRuxoReleaseRuxoSpecificGlobals();
/// Loads the Field3D (bit 0) and OpenVDB (bit 1) import libraries from a ";"-separated list of folders, and
/// returns the bits of those that are ready.
int zorRuxoInitCacheIO(int flags, const char* folders, const char* suffix);
/// Null before the set-up and after the release.
RenderProgressHelper* getRuxoProgressHelper();

// Volume shaders.

/// Null when memory runs out.
IVolumeShader3dsMax* createVolumeShaderRuxoMax(INode* node, Object* hostObject);
/// Both accept null, and take the shader off no list.
void deleteVolumeShaderRuxoMax1(IVolumeShader3dsMax* shader);
void deleteVolumeShaderRuxoMax2(VolumeShader* shader);

/// The simulator's render object, which is made once and kept in its host object. Null without a host
/// object, or when memory runs out.
RuxUtils::RuxRenderObject* createRenderSpecificData(SimulatorRecord* simulator);
void destroyRenderSpecificData(SimulatorRecord* simulator);

/// Shades the stretch from `p0` to `p1`, in the space of the renderer's shade context, through the volumes.
/// `color` holds what lies behind them, and a shadow ray leaves it alone. False, with both outputs
/// untouched, when nothing was shaded. Render threads call it at once.
bool atmosVolumeShadeRuxo(AtmosphericVolumes* volumes, ShadeContext* context, const Point3* p0,
                          const Point3* p1, Color* opacity, Color* color);
/// Tells the volume tree how many steps a ray may take, and warns when they are too few for the instances.
void setVolumeInstanceTreeMaxTransp(SimulatorRecord* simulator);

/// The light of the fire in `source`, for that light node; null when memory runs out. It is dark until the
/// source's lighting has been set up. The caller deletes it, before the source.
FireLightDesc* createFireLightsBaseRuxoMax(INode* node, VolumeShader* source);

// Particle shaders.

/// The caller stores it in `owner`, which must outlive it. Null without an owner, or when memory runs out.
IParticleShader3dsMax* createParticleShaderRuxoMax(INode* node, INode* secondNode,
                                                   ParticleShaderRecord* owner);
/// Also deletes the owner's render object. Accepts null.
void deleteParticleShaderRuxoMax(IParticleShader3dsMax* shader);
/// Builds the particles anew. They are those of the time that `prepareFrame` was last given, whatever `time`
/// is.
void atmosParticleBuildPerFrameData(ParticleShaderRecord* record, Ticks time);

// The ocean mesher.

/// A camera that sees the scene as the renderer will from `cameraNode`, or without one from `viewport`. Its
/// image is 100 pixels wide unless `keepResolution` is set. The caller deletes it. Null when the node holds
/// no camera, or memory runs out.
MesherCamera* createOceanCameraForRuxo(INode* cameraNode, ViewExp* viewport, Ticks time,
                                       const MesherCameraSetup* setup, bool keepResolution,
                                       bool useRendererOutputSize);

// Questions to the renderer. Without it they give false, or leave their output as it is.

/// The node's shutter interval around `time`, and whether the render has a velocity channel. Returns whether
/// motion blur is on. Without the renderer the interval is `time` alone.
bool acquireMotionBlurSettingsRuxo(Ticks time, INode* node, Ticks* start, Ticks* end, bool* velocityChannel);
/// The ray's moment within the shutter interval, 0 to 1.
void getRuxoMotionBlurTime(ShadeContext* context, float* time);
void getRuxoThreadIndex(ShadeContext* context, int* threadIndex);
bool isRuxoDRServer();
/// Replaces the path by the one under which this machine finds the file.
void checkRuxoAssetPath(ZorString* path);
/// From the simulator's space to the renderer's world, XForm modifiers and scene offset included.
void getSimulatorTFormIncludingXFormRuxo(INode* node, Ticks time, Matrix3* transform);
}
