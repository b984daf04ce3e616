#pragma once

#include "cache/frame/frame_data.h"
#include "cache/io/tuvo_format.h"
#include "cache/io/tuvo_input.h"

/// One read of a Tuvo file into a frame, and its stages. A stage that fails throws `IOErrException` or
/// `std::bad_alloc`, and leaves the frame with what was read so far.
struct TuvoReading {
    TuvoInput& input;
    ZorvaneFrameData& frame;
    const bool headerOnly;
    /// The systems' names, counts and bounds are known without reading their particles.
    bool groupsKnown = false;
};

/// Reads the chunk list at the input's position.
void readChunks(TuvoReading& reading);

/// Reads the header records at the input's position, after the chunks.
void readHeaderRecords(TuvoReading& reading);

/// Reads the payload of `Record::rawParticles` or `Record::compressedParticles`.
void readParticleRecord(TuvoReading& reading, Tuvo::Record kind);
