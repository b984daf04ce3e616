/*
 * Reads the scene's stereoscopic object and adapts a camera so that one view covers both eyes. The
 * tree enumeration stops at the first such object and leaves its values in `settings`, which the
 * caller then hands to applyStereoAdjustment. That function does not look at `enabled`, so the
 * caller has to. It moves the camera first, then widens it, and halves the shared image side last.
 */
#include "3dsMax/ruxo_render_max/cameras/stereo.h"

#include "3dsMax/ruxo_render_max/cameras/image_geometry.h"
#include "3dsMax/ruxo_render_max/host_params.h"

namespace {

constexpr ClassId stereoscopicObjectId{0x778103A1, 0x3B985164};

enum class OutputLayout : int32_t { sideBySide = 0, topAndBottom = 1 };

/// False as soon as a parameter is missing, and for an unknown layout.
bool readStereoSettings(Object& object, StereoSettings& stereo) {
    const auto read = [&]<typename Field>(const char16_t* name, Field& field) {
        // Integers also fill the bool and enum fields through this cast, so a nonzero number reads
        // as true.
        const auto store = [&](auto value) {
            if (value) field = static_cast<Field>(*value);
            return value.has_value();
        };
        if constexpr (std::is_same_v<Field, float>)
            return store(readFloatParam(&object, name));
        else
            return store(readIntParam(&object, name));
    };

    OutputLayout layout{};
    const bool complete =
        read(u"enabled", stereo.enabled) && read(u"view", stereo.view) &&
        read(u"eye_distance", stereo.eyeDistance) && read(u"adjust_resolution", stereo.adjustResolution) &&
        read(u"focus_method", stereo.focusMethod) && read(u"specify_focus", stereo.specifyFocus) &&
        (!stereo.specifyFocus || read(u"focus_distance", stereo.focusDistance)) &&
        read(u"output_layout", layout) && read(u"interocular_method", stereo.interocularMethod);
    // An unknown layout such as 2 counts as not vertical here, and fails the test below.
    stereo.layoutVertical = layout == OutputLayout::topAndBottom;
    return complete && (stereo.layoutVertical || layout == OutputLayout::sideBySide);
}

/// How far to the right of the camera the middle between the eyes lies.
float middleOfEyes(const StereoSettings& stereo) {
    using Method = StereoSettings::InterocularMethod;
    if (stereo.interocularMethod == Method::both) return 0.0f;
    // With an eye distance of 6 and `left`, the right eye stays at the camera and the left one is
    // 6 away, so the middle is at -3.
    return stereo.eyeDistance * (stereo.interocularMethod == Method::left ? -0.5f : 0.5f);
}

} // namespace

ITreeEnumProc::Next StereoSceneTreeEnum::callback(INode* node) {
    Object* object = baseObjectOf(node);
    if (!object || object->ClassID() != stereoscopicObjectId) return Next::proceed;
    // Reading may fail after `enabled` was already set, so it is cleared again.
    if (!readStereoSettings(*object, settings)) settings.enabled = false;
    return Next::abort;
}

void applyStereoAdjustment(const StereoSettings& stereo, CameraDescription& camera, float distance) {
    // Near 0 or half a turn the tangent gives no usable distance, so such a camera is neither
    // moved back nor widened.
    const bool hasApex = camera.fovH > 1e-6f && camera.fovH < almostPi;
    // At 90 degrees and an eye distance of 6 this is 6, and the view is then 6 wide to either side
    // at the old depth, where the eyes are 3 from the middle.
    const float back = hasApex ? stereo.eyeDistance / std::tan(camera.fovH * 0.5f) : 0.0f;
    CameraFrame frame = camera.frame();
    frame.position = camera.position - camera.direction * back + camera.right * middleOfEyes(stereo);
    camera.setFrame(frame, camera.worldToMesher);

    if (stereo.specifyFocus) distance = stereo.focusDistance;
    // Adds the angle by which both eyes turn inward: 6 apart and focused at 100, about 1.7 degrees
    // each.
    if (stereo.focusMethod && hasApex)
        camera.setFovH(camera.fovH + 2.0f * std::atan(stereo.eyeDistance * 0.5f / distance));

    if (stereo.adjustResolution || stereo.view != 0) return;
    int32_t& sharedSide = stereo.layoutVertical ? camera.height : camera.width;
    sharedSide = toPixelCount(sharedSide * 0.5);
    // The angle stays the same; it is set again because a side has just changed.
    camera.setFovH(camera.fovH);
}
