# Read by CTest with the build folder: brings the list of one GoogleTest program's tests up to date. The
# list is made again when the program, the reader that asks for it or this file is newer than the list. Whoever
# makes it holds a lock, and the new list replaces the old one in a single step, so that a CTest that reads
# the folder while another makes the list sees either list whole.

# LISTER is CMake's own script that turns what the program prints into a list.
#   zorvane_update_test_list(PROGRAM file LIST file LISTER file [EMULATOR command...] FOLDER folder
#                            PROPERTIES property value...)
function(zorvane_update_test_list)
    cmake_parse_arguments(ARG "" "PROGRAM;LIST;LISTER;FOLDER" "EMULATOR;PROPERTIES" ${ARGN})
    set(askers ${ARG_PROGRAM} ${CMAKE_CURRENT_LIST_FILE} ${CMAKE_CURRENT_FUNCTION_LIST_FILE})
    macro(return_if_current)
        set(current TRUE)
        foreach(asker IN LISTS askers)
            if(NOT EXISTS "${ARG_LIST}" OR NOT "${ARG_LIST}" IS_NEWER_THAN "${asker}")
                set(current FALSE)
            endif()
        endforeach()
        if(current)
            return()
        endif()
    endmacro()

    return_if_current()
    file(LOCK ${ARG_LIST}.lock GUARD FUNCTION)
    # Another CTest may have made it while this one waited.
    return_if_current()
    include(${ARG_LISTER})
    gtest_discover_tests_impl(
        TEST_EXECUTABLE ${ARG_PROGRAM}
        TEST_EXECUTOR ${ARG_EMULATOR}
        TEST_WORKING_DIR ${ARG_FOLDER}
        TEST_PROPERTIES ${ARG_PROPERTIES}
        NO_PRETTY_TYPES FALSE
        NO_PRETTY_VALUES TRUE
        TEST_LIST unused_test_names
        CTEST_FILE ${ARG_LIST}.new
        TEST_DISCOVERY_TIMEOUT 120
    )
    file(RENAME ${ARG_LIST}.new ${ARG_LIST})
endfunction()
