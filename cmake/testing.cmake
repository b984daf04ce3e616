# GoogleTest, compiled from the sources that Debian installs so that every preset has a matching copy.
set(GOOGLETEST_SOURCES /usr/src/googletest/googletest CACHE PATH "Where GoogleTest's sources are")

add_library(gtest STATIC EXCLUDE_FROM_ALL ${GOOGLETEST_SOURCES}/src/gtest-all.cc)
target_include_directories(gtest SYSTEM PUBLIC ${GOOGLETEST_SOURCES}/include PRIVATE ${GOOGLETEST_SOURCES})
target_compile_options(gtest PRIVATE -w)
target_link_libraries(gtest PUBLIC Threads::Threads)
