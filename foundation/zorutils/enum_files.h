#pragma once

#include "foundation/ruxutils/files.h"
#include "foundation/zorutils/frame_file_name.h"
#include "foundation/zorutils/string.h"

#include <climits>
#include <cstdint>

namespace ZorvaneEnum {

/// Which files of a sequence `EnumFiles::enumerate` lists.
enum class ListMode : int32_t { allFrames = 1, requestedFrame = 2 };

/// Which of the listed files `EnumFiles` takes.
enum class FrameMatch : int32_t { nearest = 0, exact = 1 };

/// Finds on disk the file of a frame, or of the nearest frame that has one.
class EnumFiles {
public:
    EnumFiles(int frame, FrameMatch frameMatch) : requestedFrame(frame), match(frameMatch) {}
    virtual ~EnumFiles() = default;

    /// Called before the search.
    virtual void onStart(const char* /*pattern*/, ListMode /*mode*/) {}
    /// Takes the file if it is better than the one held; of two equally near, the first stays.
    /// Returns the frame.
    virtual int onFile(int frame, const char* path);

    /// Offers the files of the sequence to `onFile`. A pattern without a frame token is itself the
    /// best path if it exists. The result is false for a null pattern and when nothing is listed,
    /// but never when one frame of a sequence is asked for: only `bestPath` tells of success.
    bool enumerate(const char* pattern, ListMode mode);

    /// Empty when nothing was found.
    const ZORUtils::ZorString& bestPath() const { return takenPath; }
    /// INT_MIN until a numbered file is taken.
    int bestFrame() const { return takenFrame; }

private:
    bool isBetter(int frame) const;
    void holdPath(const char* path);
    bool offerIfNamedBy(const char* pattern, int frame, const char* path);
    void offerUnfilledNames(const char* pattern, ListMode mode, const RuxUtils::StringList& files);

    ZORUtils::ZorString takenPath;
    int32_t takenFrame = INT_MIN;
    int32_t requestedFrame;
    FrameMatch match;
};

} // namespace ZorvaneEnum
