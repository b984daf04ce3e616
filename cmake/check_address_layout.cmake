# Fails unless this program runs without address randomization, as cmake/with_wine starts every program for
# Wine's sake (see there). It reads its own personality flags, which it has from whoever started it. Where the
# system does not let randomization be turned off, it says so, and the test counts as skipped.
#   cmake -P check_address_layout.cmake
file(READ /proc/self/personality flags)
string(STRIP "${flags}" flags)
math(EXPR unrandomized "0x${flags} & 0x40000")
if(unrandomized)
    return()
endif()
execute_process(COMMAND setarch --addr-no-randomize true RESULT_VARIABLE refused OUTPUT_QUIET ERROR_QUIET)
if(refused)
    message("This system does not let addresses be placed without randomization.")
    return()
endif()
message(FATAL_ERROR "Addresses are randomized (personality ${flags}): Wine may fail to start a program.")
