# Fails unless the export table of LIBRARY holds the names in EXPECTED and no other.
#   cmake -DLIBRARY=file -DEXPECTED=name;... -DNM=program -DOBJDUMP=program -P check_exports.cmake
if(LIBRARY MATCHES "\\.dll$")
    execute_process(COMMAND ${OBJDUMP} --private-headers ${LIBRARY} OUTPUT_VARIABLE headers
                    COMMAND_ERROR_IS_FATAL ANY)
    string(REGEX MATCH "Name Pointer\\] Table[^\n]*\n((\t[^\n]+\n)*)" table "${headers}")
    string(REGEX REPLACE "\t[^\n]* ([^ \n]+)\n" "\\1\n" names "${CMAKE_MATCH_1}")
else()
    execute_process(COMMAND ${NM} --dynamic --defined-only --format=just-symbols ${LIBRARY}
                    OUTPUT_VARIABLE names COMMAND_ERROR_IS_FATAL ANY)
endif()
string(REGEX MATCHALL "[^\n]+" exported "${names}")

set(missing ${EXPECTED})
list(REMOVE_ITEM missing ${exported})
list(REMOVE_ITEM exported ${EXPECTED})
if(missing OR exported)
    message(FATAL_ERROR "${LIBRARY}\nlacks: ${missing}\nalso exports: ${exported}")
endif()
