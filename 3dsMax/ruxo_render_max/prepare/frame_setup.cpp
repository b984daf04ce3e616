/*
 * Brings the cache frame for a scene time into the simulator's frame loader and tells the user
 * about problems. Control runs through `setupFrame`: it finds the cache interface, may keep a
 * pinned frame, applies the smoothing, loads the frame through the time mapping, marks what
 * changed, turns the axes and last shows messages. The helpers share the record, above all the
 * loader's current frame and `lastErrorCode`, so their order matters: the change marks need to
 * know whether a frame was there before, and the reports read the state that the load and the axis
 * step left.
 */
#include "3dsMax/ruxo_render_max/prepare/frame_setup.h"

#include "3dsMax/ruxo_render_max/simulator_messages.h"
#include "cache/frame/frame_data.h"
#include "foundation/os/clock.h"
#include "platform/simulator/cache_access.h"

namespace {

constexpr auto asRenderer = SimulatorCacheAccess::Client::renderer;

// Outside a render, a pinned and held simulator keeps the frame it has when another time is asked
// for. A request for the loaded time itself is not held back, so changed settings still reach the
// loader.
bool keepsPinnedFrame(const SimulatorRecord& simulator, Ticks time, LoaderMode mode) {
    return mode != LoaderMode::render && simulator.flags.has(SimulatorFlag::framePinned) &&
           simulator.isHeld() && time != simulator.frameLoader.currentTime;
}

SmoothingSettings readSmoothing(ParameterAccessor& simulator) {
    const auto group = [&](const char* switchName, const char* valuesName) {
        const Point3 values = simulator.getPoint3(valuesName);
        return SmoothingSettings::Group{simulator.isOn(switchName), {values.x, values.y, values.z}};
    };
    return {.temperature = group("enablesmoothtemp", "smoothtemp"),
            .smoke = group("enablesmoothsmoke", "smoothsmoke"),
            .uvw = group("enablesmoothuvw", "smoothuvw"),
            .fuel = group("enablesmoothfuel", "smoothfuel"),
            .velocity = group("enablesmoothvel", "smoothvel")};
}

FrameLoadResult loadFrameAt(SimulatorRecord& simulator, SimulatorCacheAccess& cache, Ticks time,
                            BlendMode blendMode, LoaderMode mode) {
    CacheFrameLoader& loader = simulator.frameLoader;
    const FrameTimeMapping mapping = readTimeMapping(simulator, time);
    // Besides returning the cache time, this is handed the loader's fade fraction and fade frame
    // to fill in, so it comes before `loadFrame`.
    const Ticks cacheTime = timeToCacheFrame(time, GetTicksPerFrame(), cache.hasTimeMapping(asRenderer),
                                             &mapping, &loader.fadeFraction, &loader.fadeFrame);
    ZorString path, channelMapping;
    cache.getCachePath(path, asRenderer);
    simulator.getString(channelMapping, "usrchmap");
    // The loader records no missing file, which would be reported as the last failure of another one.
    if (cacheTime != loader.lastErrorTime || path != loader.lastErrorPath)
        loader.lastErrorCode = ReadResult::ok;
    return loader.loadFrame({.cacheTime = cacheTime,
                             .path = path.ptr(),
                             .mappingText = channelMapping.ptr(),
                             .ticksPerFrame = GetTicksPerFrame(),
                             .blendMode = blendMode,
                             .exactFrameOnly = mapping.loadNearest == 0,
                             .headerOnly = mode == LoaderMode::headerOnly});
}

// A failed load counts as a change only if there was a frame to lose. Missing IDs or ages still
// mean that a new frame arrived, so they are marked like a full load. A failed blend raises the
// change flag and renews the reload counter but keeps the frame stamp; missing velocity marks
// nothing.
void markChange(SimulatorRecord& simulator, FrameLoadCode code, bool hadFrame) {
    switch (code) {
    case FrameLoadCode::nothingLoaded:
    case FrameLoadCode::damagedFile:
        if (hadFrame) simulator.frameStamp = noTime;
        break;
    case FrameLoadCode::loaded:
    case FrameLoadCode::missingIds:
    case FrameLoadCode::missingAges: simulator.frameStamp = noTime; [[fallthrough]];
    case FrameLoadCode::blendFailed:
        simulator.reloadCounter = os::performanceCounter();
        simulator.flags.set(SimulatorFlag::frameChanged);
        break;
    case FrameLoadCode::unchanged:
    case FrameLoadCode::missingVelocity: break;
    }
}

void warnOfChoppyPlayback(SimulatorRecord& simulator, const FrameLoadResult& result) {
    if (result.code == FrameLoadCode::missingIds || result.code == FrameLoadCode::missingAges) {
        const ZorString text =
            ZorString::format("The following particle systems must be simulated with an '%s' channel or "
                              "their playback will be choppy:\n    %s",
                              result.code == FrameLoadCode::missingIds ? "ID" : "Age", result.message.ptr());
        showSimulatorMessage(simulator, text.ptr(), SimulatorMessage::choppyParticles);
    } else if (result.code == FrameLoadCode::missingVelocity) {
        showSimulatorMessage(simulator,
                             "The frame sequence must be simulated with Grid Velocity or playback with "
                             "Velocity Frame Blend will be choppy!",
                             SimulatorMessage::choppyVelocityBlend);
    }
}

/// Turns the frame to the axis order that "ifyz" asks for. Other simulators may hold the same file's frame
/// and want the other order, so only a frame of this loader's own is turned. False when the file had to be
/// read again for a copy of its own and that failed: the frame is then dropped, and the loader's
/// `lastErrorCode` says why.
bool matchAxisOrder(SimulatorRecord& simulator) {
    const bool swapped = simulator.isOn("ifyz");
    const auto differs = [&] {
        return simulator.currentFrame() && simulator.currentFrame()->axesSwapped != swapped;
    };
    if (!differs()) return true;
    if (!simulator.frameLoader.makeResultPrivate()) return false;
    // Making the frame private may have read the file again, so the current frame can be another
    // object with another axis order; it is tested once more before it is turned.
    if (differs())
        simulator.currentFrame()->swapYZAxes(swapped ? ZorvaneFrameData::zRow : ZorvaneFrameData::yRow);
    return true;
}

void reportDamagedFile(SimulatorRecord& simulator) {
    showSimulatorMessage(
        simulator,
        "The input TUV cache file is damaged, incomplete or in an unsupported file format.\n"
        "If it was saved by Zorvane 2.2 or older, it must be simulated again, and the results may differ.",
        SimulatorMessage::cacheDamaged);
}

void reportReadFailure(SimulatorRecord& simulator) {
    struct Report {
        ReadResult failure;
        SimulatorMessage message;
        const char* text;
    };
    static constexpr Report reports[] = {
        {ReadResult::f3dUnreadable, SimulatorMessage::field3dReadFailed,
         "Field3D cache read failed! If the cache was exported from FumeFX, make sure that it uses gzip "
         "compression!"},
        {ReadResult::f3dOutOfMemory, SimulatorMessage::field3dOutOfMemory,
         "Field3D cache read failed! Not enough memory!"},
        {ReadResult::vdbOutOfMemory, SimulatorMessage::openVdbOutOfMemory,
         "OpenVDB cache read failed! Not enough memory!"},
        {ReadResult::tuvOutOfMemory, SimulatorMessage::cacheOutOfMemory,
         "TUV cache read failed! Not enough memory!"},
    };
    for (const Report& report : reports) {
        // Codes outside the table, `ok` among them, pass without a message.
        if (report.failure != simulator.frameLoader.lastErrorCode) continue;
        showSimulatorMessage(simulator, report.text, report.message, MessageKind::error);
    }
}

void reportDownsampling(SimulatorRecord& simulator) {
    const ZorvaneFrameData* frame = simulator.currentFrame();
    if (!frame || !frame->flags.has(FrameFlag::downsampled)) return;
    showSimulatorMessage(
        simulator,
        "The grid size of the imported file is too big and data was downsampled to lower the voxel count!\n"
        "Please reduce the number of voxels below 2'147'483'647 if you want to avoid this!",
        SimulatorMessage::gridDownsampled, MessageKind::error);
}

} // namespace

FrameLoadResult setupFrame(SimulatorRecord& simulator, Ticks time, LoaderMode mode) {
    auto* cache = findInterface<SimulatorCacheAccess>(simulator.hostObject);
    if (!cache) {
        // Without a cache interface an old frame must not linger as if it showed this time, so it
        // is released.
        simulator.frameLoader.releaseResult();
        return {FrameLoadCode::nothingLoaded};
    }
    // Recorded even when the pinned frame is kept below, where the loader's own time stays behind.
    simulator.lastSetupTime = time;
    if (keepsPinnedFrame(simulator, time, mode)) return {FrameLoadCode::unchanged};

    // Taken before the smoothing, which can reload and so lose the frame.
    const bool hadFrame = simulator.currentFrame() != nullptr;
    const BlendMode blendMode = BlendMode::fromParameter(simulator.getInt("frmblend"));
    // A change of the smoothing reloads the frame at once; the request that follows then finds it unchanged.
    const bool resmoothed =
        simulator.frameLoader.setSmoothing(readSmoothing(simulator), blendMode, GetTicksPerFrame());
    // Set here because the load below may answer `unchanged`, for which `markChange` raises
    // nothing.
    if (resmoothed) simulator.flags.set(SimulatorFlag::frameChanged);
    FrameLoadResult result = loadFrameAt(simulator, *cache, time, blendMode, mode);
    markChange(simulator, result.code, hadFrame);

    // The warnings need the code of the load itself, which a failed axis step below replaces.
    if (mode != LoaderMode::preview) warnOfChoppyPlayback(simulator, result);
    // A new smoothing counts as well: its reload may have brought back the file's own axis order.
    if (resmoothed || result.code != FrameLoadCode::unchanged) {
        // A frame that could not be turned is gone, and is reported as a read that failed.
        if (!matchAxisOrder(simulator)) result = {failedReadCode(simulator.frameLoader.lastErrorCode)};
        simulator.frameLoaded();
    }
    // After a change of smoothing alone the result is still `unchanged`: the frame was turned and
    // announced above, but no reports follow, and the `frameChanged` flag is what tells of it.
    if (result.code == FrameLoadCode::unchanged) return result;

    if (result.code == FrameLoadCode::damagedFile) reportDamagedFile(simulator);
    // The result code only opens the way here; the message is chosen by `lastErrorCode`, so a
    // frame with missing IDs and no read error shows nothing.
    if (result.code != FrameLoadCode::loaded && mode != LoaderMode::headerOnly) reportReadFailure(simulator);
    reportDownsampling(simulator);
    return result;
}
