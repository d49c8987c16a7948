# Settings of the Windows build. Every shipped program is built with
# haze_windows_program(), so that all of them get the same flags.

add_compile_definitions(_WIN32_WINNT=0x0500 WINVER=0x0500 UNICODE _UNICODE)
add_compile_options(-Wall -Wextra -Os -ffunction-sections -fdata-sections)
set(CMAKE_RC_FLAGS "${CMAKE_RC_FLAGS} -c 65001")
# The same sources give the same program file in any folder: a file name that
# __FILE__ puts into the code is relative to the source tree.
add_compile_options(-ffile-prefix-map=${PROJECT_SOURCE_DIR}/=)

# Static, stripped, and marked for subsystem and system version 5.0. The
# linker's time stamp would make every build of the same sources differ.
set(HAZE_WINDOWS_LINK_OPTIONS
    -static -s -Wl,--gc-sections -Wl,--no-insert-timestamp
    -Wl,--major-subsystem-version,5 -Wl,--minor-subsystem-version,0
    -Wl,--major-os-version,5 -Wl,--minor-os-version,0)

# The programs' own code: failures travel as results, so neither exceptions nor
# run-time type information are needed, and without them the unwinder and the
# personality routine stay out of the program files. Nothing runs before
# WinMain on another thread, so function-local statics need no guard.
set(HAZE_PROGRAM_CODE_OPTIONS
    -fno-exceptions -fno-rtti -fno-asynchronous-unwind-tables -fno-threadsafe-statics)

# A shipped program starts at ProgramEntry (common/program_entry.cpp), without
# the C run-time's start-up code, and so runs no static constructor or
# destructor: check_link_map.py fails the build on any that the link map shows.
# Without a relocation table the image can load only at its preferred base,
# which the loader always gives an EXE, the first module mapped into its
# process.
set(HAZE_PROGRAM_LINK_OPTIONS
    -nostartfiles -Wl,--entry=_ProgramEntry
    -Wl,--disable-reloc-section -Wl,--disable-dynamicbase)
set(HAZE_LINK_MAP_CHECK ${PROJECT_SOURCE_DIR}/tests/pe/check_link_map.py)

function(haze_windows_program target)
  set(map ${CMAKE_CURRENT_BINARY_DIR}/${target}.map)
  target_link_libraries(${target} PRIVATE program_entry)
  target_link_options(${target} PRIVATE -mwindows ${HAZE_PROGRAM_LINK_OPTIONS}
                      -Wl,-Map=${map} ${HAZE_WINDOWS_LINK_OPTIONS})
  add_custom_command(TARGET ${target} POST_BUILD
    COMMAND ${Python3_EXECUTABLE} ${HAZE_LINK_MAP_CHECK} ${map}
    VERBATIM)
endfunction()

# Test programs that run under Wine but do not ship: console subsystem, with
# the C run-time's start-up, which their standard library needs.
function(haze_windows_test_program target)
  target_link_options(${target} PRIVATE -mconsole ${HAZE_WINDOWS_LINK_OPTIONS})
endfunction()
