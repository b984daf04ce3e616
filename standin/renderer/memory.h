#pragma once

#include <cstddef>
#include <cstdint>

/// The books that the stand-in renderer keeps of `ruxmalloc`, and the ways to make it fail.
namespace standin::memory {

/// Blocks handed out and not yet freed.
int64_t liveBlocks();
int64_t liveBytes();
/// The most that `liveBytes` has been since `resetPeak`.
int64_t peakBytes();
void resetPeak();
/// Allocations asked for so far, the refused ones included.
int64_t requests();
int64_t refusals();
/// The most bytes that one allocation asked for and did not get, refused here or by the system; 0 when
/// none has failed since `forgetFailedRequests`.
int64_t largestFailedRequest();
/// Starts the books of failed requests afresh, as a new picture begins.
void forgetFailedRequests();

/// Grants the next `granted` allocations, refuses `refused` of them, and then grants again.
void refuseAfter(int64_t granted, int64_t refused = 1);
void stopRefusing();
/// Refuses every allocation of more than `bytes`. SIZE_MAX lifts the limit.
void limitBlockSize(size_t bytes);

} // namespace standin::memory
