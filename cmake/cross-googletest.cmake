# No GoogleTest of the target system to find when cross-compiling: it is built here from its
# sources.
set(BRINDAL_GTEST_SOURCE /usr/src/googletest CACHE PATH "GoogleTest's sources")
set(CMAKE_POLICY_DEFAULT_CMP0077 NEW)
set(INSTALL_GTEST OFF)
add_subdirectory(${BRINDAL_GTEST_SOURCE} ${PROJECT_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)
# Its own code is not held to this project's warnings.
foreach(library gtest gtest_main gmock gmock_main)
    target_compile_options(${library} PRIVATE -w)
endforeach()
# The test programs are listed when CTest runs them, through the emulator, and not while they
# are built.
set(CMAKE_GTEST_DISCOVER_TESTS_DISCOVERY_MODE PRE_TEST)
