# How every source of the project is compiled and linked.
option(ZORVANE_BENCHMARKS "Build the benchmarks" OFF)
option(ZORVANE_FUZZERS "Build the libFuzzer targets in place of the tests (needs Clang)" OFF)
set(ZORVANE_SANITIZERS "" CACHE STRING "Value for -fsanitize=")

set(CMAKE_CXX_STANDARD 20)
set(CMAKE_CXX_STANDARD_REQUIRED ON)
set(CMAKE_CXX_EXTENSIONS OFF)
set(CMAKE_POSITION_INDEPENDENT_CODE ON)
set(CMAKE_RUNTIME_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR}/bin)
set(CMAKE_LIBRARY_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR}/bin)
set(CMAKE_BUILD_RPATH_USE_ORIGIN ON)

find_program(CCACHE ccache)
if(CCACHE)
    # Relative paths let several checkouts share one cache.
    set(CMAKE_CXX_COMPILER_LAUNCHER env CCACHE_BASEDIR=${PROJECT_SOURCE_DIR} CCACHE_NOHASHDIR=1 ${CCACHE})
endif()

include_directories(${PROJECT_SOURCE_DIR})
add_compile_options(-Wall -Wextra -Wpedantic -Werror)
# Records shared with the main plug-in pin their offsets, also when they have virtual operations.
add_compile_options(-Wno-invalid-offsetof)
# Results must not depend on the processor, so no fused multiply-add. Nothing reads errno after maths.
add_compile_options(-ffp-contract=off -fno-math-errno)

if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    # The libraries' operator new answers null when memory runs out.
    add_compile_options(-fcheck-new)
endif()

if(WIN32)
    enable_language(RC)
    set(ZORVANE_SYSTEM win32)
    add_compile_definitions(NOMINMAX WIN32_LEAN_AND_MEAN)
    add_link_options(-static)
else()
    set(ZORVANE_SYSTEM posix)
    # Unique symbols would keep a library loaded for ever.
    add_compile_options(-fno-semantic-interposition $<$<CXX_COMPILER_ID:GNU>:-fno-gnu-unique>)
endif()

if(ZORVANE_SANITIZERS)
    set(CMAKE_CXX_FLAGS_RELEASE "-O1 -g1 -fno-omit-frame-pointer")
    # Each library holds its own copy of a class's type record, which the vptr check takes for another class.
    add_compile_options(-fsanitize=${ZORVANE_SANITIZERS} -fno-sanitize=vptr -fno-sanitize-recover=all)
    add_link_options(-fsanitize=${ZORVANE_SANITIZERS})
else()
    set(CMAKE_CXX_FLAGS_RELEASE "-O2 -DNDEBUG")
endif()

find_package(Threads REQUIRED)
find_package(ZLIB REQUIRED)
