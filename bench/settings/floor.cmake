# The floor that the real-time latency is measured against: the settings
# dialog's template with the bare calls on its own thread.
# Built like a shipped program; part of the Windows build, unlike the host
# project beside it.
set(REALTIME_FLOOR_SOURCES ${CMAKE_CURRENT_LIST_DIR}/realtime_floor.cpp
    ${CMAKE_CURRENT_LIST_DIR}/realtime_floor.rc ${PROJECT_SOURCE_DIR}/settings/settings_dialog.rc)
add_executable(mistvane_realtime_floor WIN32 ${REALTIME_FLOOR_SOURCES})
set_source_files_properties(${CMAKE_CURRENT_LIST_DIR}/realtime_floor.rc PROPERTIES
  OBJECT_DEPENDS ${PROJECT_SOURCE_DIR}/settings/Mistvane.manifest)
set_source_files_properties(${PROJECT_SOURCE_DIR}/settings/settings_dialog.rc PROPERTIES
  OBJECT_DEPENDS "${PROJECT_SOURCE_DIR}/common/build_version.h;${PROJECT_SOURCE_DIR}/settings/resource.h")
# The dialog script takes the version line from the build version.
target_include_directories(mistvane_realtime_floor PRIVATE ${PROJECT_SOURCE_DIR}/settings
                           ${PROJECT_SOURCE_DIR}/common)
target_link_libraries(mistvane_realtime_floor PRIVATE comctl32)
haze_windows_program(mistvane_realtime_floor)
