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

# A program's WinMain may sit in its code library, which the linker has passed by
# before the C run-time asks for it; --undefined makes it look for it at once.
function(haze_windows_program target)
  target_link_options(${target} PRIVATE -mwindows -Wl,--undefined=_WinMain@16
                      ${HAZE_WINDOWS_LINK_OPTIONS})
endfunction()

# Test programs that run under Wine but do not ship: console subsystem.
function(haze_windows_test_program target)
  target_link_options(${target} PRIVATE -mconsole ${HAZE_WINDOWS_LINK_OPTIONS})
endfunction()
