/*
 * Wraps a stdio file so that a failed read, seek or check ends in an IOErrException, and callers
 * need no error paths of their own.
 */
#include "cache/io/tuvo_input.h"

#include "foundation/os/file.h"
#include "foundation/zorutils/log.h"

void throwBrokenFile(const char* text) {
    if (text) logMessage("%s", text);
    throw IOErrException();
}

TuvoInput::TuvoInput(std::FILE* openFile) : file(openFile) {
    seekOrThrow(0, SEEK_END, "Failed to seek to EOF!\n");
    // The position stays at the end, so a seek must come before the first read.
    fileLength = os::tellFile(file);
}

void TuvoInput::readOrThrow(void* buffer, int64_t bytes, const char* failure) {
    const auto wanted = static_cast<size_t>(bytes);
    // Reading nothing succeeds without touching the buffer, which may then be null.
    if (wanted > 0 && std::fread(buffer, 1, wanted, file) != wanted) throwBrokenFile(failure);
}

void TuvoInput::seekOrThrow(int64_t offset, int origin, const char* failure) {
    if ((origin == SEEK_SET && offset < 0) || !os::seekFile(file, offset, origin)) throwBrokenFile(failure);
}

void TuvoInput::skip(int64_t bytes, const char* failure) {
    // A seek past the end can succeed, so the room is checked first.
    requireRoomFor(bytes, 1, failure);
    seekOrThrow(bytes, SEEK_CUR, failure);
}

int32_t TuvoInput::readCount(const char* failure) {
    const auto count = read<int32_t>(failure);
    if (count < 0) throwBrokenFile(failure);
    return count;
}

void TuvoInput::readText(ZORUtils::ZorString& text, const char* failure) {
    if (!text.read(file)) throwBrokenFile(failure);
}

void TuvoInput::requireRoomFor(int64_t count, int64_t bytesEach, const char* failure) {
    // Dividing avoids the overflow that count * bytesEach could have. With 100 bytes left and 16
    // each, 6 items pass and 7 fail.
    if (count < 0 || count > (fileLength - os::tellFile(file)) / bytesEach) throwBrokenFile(failure);
}
