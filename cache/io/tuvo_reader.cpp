/*
 * Imports a Tuvo file into a frame that it resets first. The file is held open and locked while
 * readContents works from its end: magic, version, data offset, then the chunks, and only then
 * back to the start for the header records. Stages report failure by throwing, and ImportTuv turns
 * both kinds of exception into ReadResult::broken.
 */
#include "cache/io/tuvo_reader.h"

#include "cache/io/cache_file_lock.h"
#include "cache/io/channel_remap.h"
#include "cache/io/tuvo_reading.h"
#include "foundation/zorutils/log.h"

namespace {

constexpr int64_t magicFromEnd = Tuvo::footerMagic.size();
// With 8 bytes of magic and 4 of version, the version starts 12 bytes before the end.
constexpr int64_t versionFromEnd = magicFromEnd + sizeof(int32_t);

/// Keeps a cache file open and locked until the end of the scope.
class HeldFile {
public:
    HeldFile(const char* filePath, const ZorvaneFrameData& target, bool failFast)
        : path(filePath), frame(target), file(openCacheFile(filePath, failFast)) {
        // A file that cannot be locked is closed at once and becomes null, so the destructor
        // unlocks only what was locked.
        if (file && !lockCacheFile(file, path)) std::fclose(std::exchange(file, nullptr));
    }
    ~HeldFile() {
        if (file) unlockCacheFile(frame, file, path);
    }
    // A copy would unlock the same file a second time.
    HeldFile(const HeldFile&) = delete;
    HeldFile& operator=(const HeldFile&) = delete;

    /// Null when the file could not be opened or locked.
    std::FILE* get() const { return file; }

private:
    const char* path;
    const ZorvaneFrameData& frame;
    std::FILE* file;
};

template <typename T>
T readFromEnd(TuvoInput& input, int64_t distance, const char* seekFailure, const char* readFailure) {
    // In a file shorter than the distance the offset turns negative, which seekOrThrow refuses.
    input.seekOrThrow(input.length() - distance, SEEK_SET, seekFailure);
    return input.read<T>(readFailure);
}

bool hasFooter(TuvoInput& input) {
    const auto magic = readFromEnd<std::array<char, Tuvo::footerMagic.size()>>(
        input, magicFromEnd, "Failed while seeking to tuvo2 magic!\n", "Failed reading tuvo2 magic!\n");
    return std::ranges::equal(magic, Tuvo::footerMagic);
}

template <typename Offset>
int64_t readDataOffset(TuvoInput& input) {
    // The width of the offset decides where it starts: 16 bytes before the end for 32 bits, 20 for
    // 64.
    return readFromEnd<Offset>(input, versionFromEnd + sizeof(Offset), "Failed seeking to marker chunk!\n",
                               "Failed reading tuvo2 data offset!\n");
}

void seekToChunks(TuvoInput& input, int64_t dataOffset) {
    input.seekOrThrow(0, SEEK_SET);
    // Going through skip, and not seeking straight to the offset, checks that the offset lies
    // within the file.
    input.skip(dataOffset, "Failed reading chunk id!\n");
    input.skip(Tuvo::markerBytes, "Failed reading chunk id!\n");
}

void seekToHeaderRecords(TuvoInput& input) {
    constexpr const char* failure = "[ERROR] No tuvo header!\n";
    input.seekOrThrow(0, SEEK_SET);
    const auto tag = input.read<std::array<char, Tuvo::headerTag.size()>>(failure);
    if (!std::ranges::equal(tag, Tuvo::headerTag)) throwBrokenFile(failure);
}

/// The footer says where the chunks are, and the header records build on the chunks.
ReadResult readContents(std::FILE* file, ZorvaneFrameData& frame, bool headerOnly) {
    TuvoInput input(file);
    if (!hasFooter(input)) {
        logMessage(
            "Failed reading the tuvo2 file footer!\n"
            "The file is damaged, incomplete or in unsupported file format.\n"
            "If the file was saved by Zorvane 2.2 or older, please simulate the scene again, but note that "
            "the results may differ.\n");
        // Returned and not thrown, so that failedReadCode can tell this case from a broken file.
        return ReadResult::noFooter;
    }
    frame.fileVersion = readFromEnd<int32_t>(input, versionFromEnd, "Failed to seek to tuvo2 version!\n",
                                             "Failed reading tuvo2 version!\n");
    const bool hasWideSizes = frame.fileVersion >= Tuvo::firstVersionWithWideSizes;
    const int64_t dataOffset = hasWideSizes ? readDataOffset<int64_t>(input) : readDataOffset<int32_t>(input);
    // A negative 64-bit offset is left to seekToChunks, where it throws and ends as broken.
    if (!hasWideSizes && dataOffset < 0) return ReadResult::notOpened;

    TuvoReading reading{input, frame, headerOnly};
    seekToChunks(input, dataOffset);
    readChunks(reading);
    seekToHeaderRecords(input);
    readHeaderRecords(reading);

    frame.flags.set(FrameFlag::timedByFile);
    // A header-only read has skipped the grid data, so it succeeds only if the placeholder for
    // them can be set.
    return !headerOnly || frame.setPlaceholderGridData() ? ReadResult::ok : ReadResult::tuvOutOfMemory;
}

} // namespace

ReadResult ImportTuv(const char* path, ZorvaneFrameData* frame, bool failFast, bool headerOnly,
                     const char* mappingText) {
    frame->reset(headerOnly);
    frame->freePackedGridData();
    frame->frameNumber = 0;
    // No text counts as read. A failure waits until the try block, where it is reported like any
    // other lack of memory.
    const bool mappingWasRead =
        !mappingText || !*mappingText || parseChannelRemap(mappingText, frame->channelRemap);
    if (!path || !*path) return ReadResult::notOpened;
    // Declared before the try block, so the file stays locked while the handlers run.
    const HeldFile file(path, *frame, failFast);
    if (!file.get()) return ReadResult::notOpened;

    try {
        requireMemory(mappingWasRead);
        return readContents(file.get(), *frame, headerOnly);
    } catch (const IOErrException&) {
        logMessage("ImportTuv broken file. File is: %s\n", path);
    } catch (const std::bad_alloc&) {
        logMessage("ImportTuv bad memory allocation. File is: %s\n", path);
    }
    // The grid buffer may be allocated but only partly read, so it must not stay in the frame.
    frame->freePackedGridData();
    return ReadResult::broken;
}
