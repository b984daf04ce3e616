/*
 * Picks a reader by the file's extension and records the outcome in the frame. loadFile first
 * clears the frame, then reads the whole file or just its header, and last sets the frame time,
 * modification time and path.
 */
#include "cache/io/load_file.h"

#include "cache/frame/frame_data.h"
#include "cache/io/import.h"
#include "cache/io/tuvo_reader.h"
#include "foundation/ruxutils/files.h"
#include "foundation/zorutils/frame_file_name.h"
#include "foundation/zorutils/parallel.h"

namespace {

ReadResult readByExtension(const char* path, ZorvaneFrameData* frame, const char* mappingText, bool failFast,
                           bool headerOnly) {
    const ZORUtils::ZorString extension = getFileExtension(path);
    if (extension == "tuv")
        return ImportTuv(path, frame, failFast, headerOnly, headerOnly ? nullptr : mappingText);
    if (extension == "f3d") return importF3D(path, frame, mappingText, headerOnly);
    if (extension == "vdb") {
        return importVDB(path, frame, mappingText, headerOnly, ZORUtils::ZorParallel::getThreadManager());
    }
    return ReadResult::notOpened;
}

} // namespace

ReadResult readFrameInfo(const char* path, ZorvaneFrameData* frame, const char* mappingText) {
    if (!frame) return ReadResult::noFrame;
    return readByExtension(path, frame, mappingText, /*failFast=*/true, /*headerOnly=*/true);
}

ReadResult ZorvaneFrameData::loadFile(const char* filePath, const char* mapping, double frameIndex,
                                      bool failFast, bool headerOnly) {
    clear();
    axesSwapped = false;
    ReadResult result = ReadResult::notOpened;
    // A null or empty path reads nothing and ends as notOpened.
    if (filePath && *filePath) {
        // A header-only read goes through readFrameInfo, which fails fast whatever failFast says.
        result = headerOnly ? readFrameInfo(filePath, this, mapping)
                            : readByExtension(filePath, this, mapping, failFast, headerOnly);
    }
    const bool loaded = result == ReadResult::ok;
    // frameIndex serves as the time unless the file brought its own.
    if (loaded && !flags.has(FrameFlag::timedByFile)) headerBlock.frameTime = frameIndex;
    // After a failure the frame keeps neither a path nor a modification time.
    fileModTime = loaded ? RuxUtils::getFileModificationTime(filePath) : 0;
    path = loaded ? filePath : "";
    return result;
}
