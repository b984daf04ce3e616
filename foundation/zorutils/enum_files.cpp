#include "foundation/zorutils/enum_files.h"

#include <cstdlib>

using ZORUtils::ZorString;

namespace ZorvaneEnum {
namespace {

RuxUtils::StringList listFiles(const char* wildcardPath) {
    RuxUtils::StringList files;
    RuxUtils::findFiles(&files, wildcardPath);
    return files;
}

} // namespace

int EnumFiles::onFile(int frame, const char* path) {
    if (isBetter(frame)) {
        takenFrame = frame;
        holdPath(path);
    }
    return frame;
}

bool EnumFiles::enumerate(const char* pattern, ListMode mode) {
    if (!pattern) return false;
    onStart(pattern, mode);
    takenPath.truncate(0);
    if (!hasFrameToken(pattern)) {
        const bool exists = listFiles(pattern).count() > 0;
        if (exists) holdPath(pattern);
        return exists;
    }

    const bool listsAll = mode == ListMode::allFrames;
    const ZorString wanted = listsAll ? makeFrameFileName(pattern, noFrameNumber, "*")
                                      : makeFrameFileName(pattern, requestedFrame);
    const RuxUtils::StringList files = listFiles(wanted.ptr());
    if (listsAll && files.count() == 0) return false;
    for (const char* file : files) {
        const int frame = listsAll ? matchFrameNumber(file, wanted.ptr()) : requestedFrame;
        if (files.count() > 1)
            offerIfNamedBy(pattern, frame, file);
        else if (frame != noFrameNumber)
            onFile(frame, file);
    }
    if (takenPath.empty() && getFileExtension(pattern) == "tuv") offerUnfilledNames(pattern, mode, files);
    return true;
}

bool EnumFiles::isBetter(int frame) const {
    if (frame == noFrameNumber) return false;
    if (match == FrameMatch::exact && frame != requestedFrame) return false;
    if (takenPath.empty()) return true;
    const auto distance = [this](int64_t other) { return std::abs(other - requestedFrame); };
    return distance(frame) < distance(takenFrame);
}

void EnumFiles::holdPath(const char* path) {
    // Should memory run out, no path is better than the path of another frame.
    takenPath.truncate(0);
    takenPath = path;
}

bool EnumFiles::offerIfNamedBy(const char* pattern, int frame, const char* path) {
    if (frame == noFrameNumber || makeFrameFileName(pattern, frame) != path) return false;
    onFile(frame, path);
    return true;
}

/// Finds caches whose numbers were written without fill, although the pattern asks for it.
void EnumFiles::offerUnfilledNames(const char* pattern, ListMode mode, const RuxUtils::StringList& files) {
    const ZorString starred = makeFrameFileName(pattern, noFrameNumber, "*");
    ZorString unfilled = makeFrameFileName(pattern, noFrameNumber, "#");
    if (mode == ListMode::requestedFrame) unfilled = makeFrameFileName(unfilled.ptr(), requestedFrame);
    for (const char* file : files) {
        // The last number of the name is not the frame in "smoke-5" or "smoke_5_v2".
        if (!offerIfNamedBy(unfilled.ptr(), getFrameNumber(file), file))
            offerIfNamedBy(unfilled.ptr(), matchFrameNumber(file, starred.ptr()), file);
    }
}

} // namespace ZorvaneEnum
