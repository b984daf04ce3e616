#pragma once

#include "foundation/ruxutils/sync.h"
#include "foundation/zorutils/array.h"

#include <memory>

class ZorvaneFrameData;

// The registry counts the holders of each loaded frame, and deletes a frame with its last reference.
// Every module that links this code has its own list pointer and its own lock: the main plug-in points
// both copies at its list, and leaves the list alone while the render library works.

/// The loaded frames, in no order.
class FrameDataArray : public ZORUtils::ZorArray<ZorvaneFrameData*> {
public:
    FrameDataArray() = default;
    FrameDataArray(const FrameDataArray&) = delete;
    FrameDataArray& operator=(const FrameDataArray&) = delete;
    /// Deletes the frames that are still listed, with a warning for each. The code that made them must
    /// still be loaded.
    ~FrameDataArray() override;
};

/// Makes `frames` this module's list; null returns to the module's own. Frames in the list before are
/// no longer found.
void setFrameDataArray(FrameDataArray* frames);
/// Never null. Read it under the registry lock.
FrameDataArray* getFrameDataArray();
/// Guards the list, and the `refCount` and the private flag of each listed frame. It is recursive.
RuxUtils::CriticalSection& getFrameRegistryLock();

/// Takes one more reference to a listed frame. Any other frame, or any frame with `addAsNew`, is listed
/// with one reference and now belongs to the registry. Returns `frame`; null when the list cannot
/// grow, and the frame then stays the caller's.
ZorvaneFrameData* registerFrameData(ZorvaneFrameData* frame, bool addAsNew = false);

/// Hands a new frame to the registry and returns it, with one reference. Null when the list cannot grow.
ZorvaneFrameData* registerNewFrame(std::unique_ptr<ZorvaneFrameData> frame);

/// Drops one reference. Does nothing for null or for a frame that is not listed.
void releaseFrameData(ZorvaneFrameData* frame);
