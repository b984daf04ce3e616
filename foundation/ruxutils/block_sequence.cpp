#include "foundation/ruxutils/block_sequence.h"

#include "foundation/ruxutils/exception_msg.h"

void RuxUtils::SequenceDetail::throwOutOfMemory() {
    throw ExceptionMsg("%s", outOfMemoryText);
}
