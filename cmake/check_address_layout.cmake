# Fails unless this program runs without address randomization, as cmake/with_wine starts every program for
# Wine's sake (see there). It reads its own personality flags, which it has from whoever started it.
#   cmake -P check_address_layout.cmake
file(READ /proc/self/personality flags)
string(STRIP "${flags}" flags)
math(EXPR unrandomized "0x${flags} & 0x40000")
if(NOT unrandomized)
    message(FATAL_ERROR "Addresses are randomized (personality ${flags}): Wine may fail to start a program.")
endif()
