#pragma once

namespace test {

/// The processors of the whole machine, whichever of them this process may use.
int machineProcessorCount();

} // namespace test
