#pragma once

#include "platform/host/core.h"
#include "platform/simulator/mesher_camera.h"

/// The settings of the renderer's stereoscopic object.
struct StereoSettings {
    /// Which eyes move away from the camera's position.
    enum class InterocularMethod : int32_t { both = 0, left = 1, right = 2 };

    bool enabled = false;
    /// 0 puts both eyes' views in one image.
    int32_t view = 0;
    float eyeDistance = 0.0f;
    /// The eyes converge on the focus distance.
    bool focusMethod = false;
    bool specifyFocus = false;
    float focusDistance = 0.0f;
    /// The renderer doubles the image for the two views, instead of halving each.
    bool adjustResolution = false;
    bool layoutVertical = false;
    InterocularMethod interocularMethod = InterocularMethod::both;
};

/// Reads the scene's first stereoscopic object. One that lacks a parameter counts as off.
class StereoSceneTreeEnum final : public ITreeEnumProc {
public:
    Next callback(INode* node) override;

    StereoSettings settings;
};

/// Moves the camera back and widens it until it sees all that either eye does. `distance` is the camera's own
/// focus distance.
void applyStereoAdjustment(const StereoSettings& stereo, CameraDescription& camera, float distance);
