#pragma once

class ZorvaneFrameData;

/// Decodes the grid that the frame's packed block stores under `storedId` into `auxChannels`, unless it is
/// there already. It stays absent when the block has none, or it cannot be decoded, which is logged. The
/// caller holds the frame's lock.
void decodeStoredGrid(ZorvaneFrameData& frame, int storedId);
