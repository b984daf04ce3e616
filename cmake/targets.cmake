# The kinds of target that the project builds. A source that differs by system is listed as
# name_${ZORVANE_SYSTEM}.cpp; a subfolder adds its sources to its layer with target_sources().

# One layer of code, linked into whatever needs it. Whoever links a program or a shared library
# also chooses its heap: heap_renderer or heap_c.
#   zorvane_layer(NAME SOURCES file... [LIBRARIES target...])
function(zorvane_layer name)
    cmake_parse_arguments(ARG "" "" "SOURCES;LIBRARIES" ${ARGN})
    add_library(${name} STATIC ${ARG_SOURCES})
    target_link_libraries(${name} PUBLIC ${ARG_LIBRARIES})
endfunction()

# A shared library that plays another product. It exports what its own sources define, and keeps its
# copy of the layers to itself.
#   zorvane_standin(NAME SOURCES file... [LIBRARIES target...])
function(zorvane_standin name)
    cmake_parse_arguments(ARG "" "" "SOURCES;LIBRARIES" ${ARGN})
    add_library(${name} SHARED ${ARG_SOURCES})
    set_target_properties(${name} PROPERTIES PREFIX "")
    target_link_libraries(${name} PRIVATE ${ARG_LIBRARIES})
    target_link_options(${name} PRIVATE LINKER:--exclude-libs,ALL $<$<BOOL:${WIN32}>:LINKER:--export-all-symbols>)
endfunction()

# A library that is loaded by name and exports the functions of its .def file, and nothing else.
#   zorvane_plugin(NAME EXPORTS file.def [SOURCES file...] [LIBRARIES target...])
function(zorvane_plugin name)
    cmake_parse_arguments(ARG "" "EXPORTS" "SOURCES;LIBRARIES" ${ARGN})
    add_library(${name} MODULE ${ARG_SOURCES})
    set_target_properties(${name} PROPERTIES PREFIX "")
    target_link_libraries(${name} PRIVATE ${ARG_LIBRARIES})
    if(WIN32)
        target_sources(${name} PRIVATE ${ARG_EXPORTS})
        return()
    endif()

    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${ARG_EXPORTS})
    file(STRINGS ${ARG_EXPORTS} exports REGEX "^ +[A-Za-z_]")
    list(TRANSFORM exports STRIP)
    set(script ${CMAKE_CURRENT_BINARY_DIR}/${name}.map)
    file(CONFIGURE OUTPUT ${script} CONTENT "{ global: @exports@; local: *; };\n")
    list(TRANSFORM exports PREPEND "LINKER:--require-defined=")
    target_link_options(${name} PRIVATE LINKER:--version-script=${script} LINKER:--no-undefined ${exports})
    set_property(TARGET ${name} APPEND PROPERTY LINK_DEPENDS ${script})
endfunction()

# The label of the tests in the current folder.
function(zorvane_test_label result)
    file(RELATIVE_PATH folder ${PROJECT_SOURCE_DIR}/tests ${CMAKE_CURRENT_SOURCE_DIR})
    string(REGEX REPLACE "/.*" "" label ${folder})
    string(REPLACE "3dsMax" "host" label ${label})
    set(${result} ${label} PARENT_SCOPE)
endfunction()

# A test program. Its tests carry the label of their folder under tests/.
#   zorvane_test(NAME SOURCES file... [LIBRARIES target...] [LOADS target...] [THREADED] [DESKTOP])
# LOADS names libraries that it loads by name. Only THREADED programs run under the thread sanitizer.
# DESKTOP programs use the focus, the cursor or the screen, and so run one test at a time.
function(zorvane_test name)
    cmake_parse_arguments(ARG "THREADED;DESKTOP" "" "SOURCES;LIBRARIES;LOADS" ${ARGN})
    if(ZORVANE_SANITIZERS STREQUAL "thread" AND NOT ARG_THREADED)
        return()
    endif()
    add_executable(${name} ${ARG_SOURCES})
    target_link_libraries(${name} PRIVATE test_main ${ARG_LIBRARIES} test_support heap_renderer ruxo2019)
    # Tests spend their time in the code under test, and compile much faster like this.
    if(ZORVANE_SANITIZERS)
        target_compile_options(${name} PRIVATE -O0)
    else()
        target_compile_options(${name} PRIVATE -O1)
    endif()
    if(ARG_LOADS)
        add_dependencies(${name} ${ARG_LOADS})
    endif()

    zorvane_test_label(label)
    set(properties LABELS ${label} TIMEOUT 300)
    if(ARG_DESKTOP)
        list(APPEND properties RESOURCE_LOCK desktop)
    endif()
    zorvane_test_list(${name} ${properties})
endfunction()

# Has CTest list the tests of a GoogleTest program, with these properties, by asking the program for them
# (cmake/test_list.cmake). The reader is written only when it changes, and in one step, so that a CTest
# never finds it half written, not even while CMake configures the folder.
#   zorvane_test_list(NAME property value...)
function(zorvane_test_list name)
    set(list ${CMAKE_CURRENT_BINARY_DIR}/${name}_tests.cmake)
    set(reader ${CMAKE_CURRENT_BINARY_DIR}/${name}_include.cmake)
    get_property(emulator TARGET ${name} PROPERTY CROSSCOMPILING_EMULATOR)
    string(CONCAT content
        "if(NOT EXISTS [==[$<TARGET_FILE:${name}>]==])\n"
        "    add_test(${name}_NOT_BUILT ${name}_NOT_BUILT)\n"
        "    return()\n"
        "endif()\n"
        "include([==[${PROJECT_SOURCE_DIR}/cmake/test_list.cmake]==])\n"
        "zorvane_update_test_list(\n"
        "    PROGRAM [==[$<TARGET_FILE:${name}>]==]\n"
        "    LIST [==[${list}]==]\n"
        "    LISTER [==[${CMAKE_ROOT}/Modules/GoogleTestAddTests.cmake]==]\n"
        "    EMULATOR [==[${emulator}]==]\n"
        "    FOLDER [==[${CMAKE_CURRENT_BINARY_DIR}]==]\n"
        "    PROPERTIES [==[${ARGN}]==]\n"
        ")\n"
        "include([==[${list}]==])\n")
    file(GENERATE OUTPUT ${reader} CONTENT "${content}")
    set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${reader})
endfunction()

# A test that the built file of a plug-in exports these names and no other.
#   zorvane_exports_test(PLUGIN name...)
function(zorvane_exports_test plugin)
    add_test(NAME ${plugin}_exports
        COMMAND ${CMAKE_COMMAND} -DLIBRARY=$<TARGET_FILE:${plugin}> "-DEXPECTED=${ARGN}" -DNM=${CMAKE_NM}
                -DOBJDUMP=${CMAKE_OBJDUMP} -P ${PROJECT_SOURCE_DIR}/cmake/check_exports.cmake)
    zorvane_test_label(label)
    set_tests_properties(${plugin}_exports PROPERTIES LABELS ${label})
endfunction()

# A program of comparisons (bench/comparison.h), run by `./dev bench`. NAME ends in _bench.
#   zorvane_bench(NAME SOURCES file... [LIBRARIES target...] [LOADS target...])
function(zorvane_bench name)
    cmake_parse_arguments(ARG "" "" "SOURCES;LIBRARIES;LOADS" ${ARGN})
    add_executable(${name} ${ARG_SOURCES})
    target_link_libraries(${name} PRIVATE bench_main ${ARG_LIBRARIES} test_support heap_renderer ruxo2019)
    add_dependencies(benchmarks ${name})
    if(ARG_LOADS)
        add_dependencies(${name} ${ARG_LOADS})
    endif()
endfunction()

# A libFuzzer program NAME_fuzz, and a test that replays its corpus, tests/fuzz/corpus/NAME.
#   zorvane_fuzzer(NAME LIBRARIES target...)
function(zorvane_fuzzer name)
    cmake_parse_arguments(ARG "" "" "LIBRARIES" ${ARGN})
    add_executable(${name}_fuzz ${name}_fuzz.cpp)
    target_link_libraries(${name}_fuzz PRIVATE ${ARG_LIBRARIES} test_support heap_renderer ruxo2019)
    target_link_options(${name}_fuzz PRIVATE -fsanitize=fuzzer)
    add_dependencies(fuzzers ${name}_fuzz)
    add_test(NAME ${name}_corpus COMMAND ${name}_fuzz -runs=0 ${CMAKE_CURRENT_SOURCE_DIR}/corpus/${name})
endfunction()
