# Settings of the host build.

# UTF-16 wide characters, as on Windows. The stand-in never calls the C
# library's wide functions, which would expect four bytes.
add_compile_options(-fshort-wchar -Wall -Wextra)

# The programs' own code as the Windows build compiles it, but with its unwind
# tables: the stand-in ends a test's endless loop (the repeating pass) by
# throwing from Sleep, through the programs' frames to the test.
set(HAZE_PROGRAM_CODE_OPTIONS -fno-exceptions -fno-rtti -fno-threadsafe-statics)

set(HAZE_SANITIZE "" CACHE STRING "Sanitizers for the host build: address,undefined or thread")
if(HAZE_SANITIZE)
  add_compile_options(-fsanitize=${HAZE_SANITIZE} -fno-omit-frame-pointer -fno-sanitize-recover=all)
  add_link_options(-fsanitize=${HAZE_SANITIZE})
endif()

# GoogleTest from its sources, built with the same flags as the tests.
set(HAZE_GTEST_SOURCE /usr/src/googletest CACHE PATH "GoogleTest source tree")
set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
set(BUILD_GMOCK OFF CACHE BOOL "" FORCE)
add_subdirectory(${HAZE_GTEST_SOURCE} ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)
include(GoogleTest)
