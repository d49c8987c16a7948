# The program file Mistvane.exe: the code of mistvane_core and the resources.

# The icon is drawn at build time, so that no binary sits in the sources.
set(MISTVANE_ICON ${CMAKE_CURRENT_BINARY_DIR}/Mistvane.ico)
add_custom_command(
  OUTPUT ${MISTVANE_ICON}
  COMMAND ${Python3_EXECUTABLE} ${PROJECT_SOURCE_DIR}/scripts/make_icon.py ${MISTVANE_ICON}
  DEPENDS ${PROJECT_SOURCE_DIR}/scripts/make_icon.py
  COMMENT "Drawing the icon of Mistvane"
  VERBATIM)
# windres tells the build nothing of the files it includes, so they are named here.
set(MISTVANE_RC_HEADERS
    ${PROJECT_SOURCE_DIR}/common/build_version.h ${CMAKE_CURRENT_SOURCE_DIR}/resource.h)
set_source_files_properties(Mistvane.rc PROPERTIES
  OBJECT_DEPENDS "${MISTVANE_ICON};${CMAKE_CURRENT_SOURCE_DIR}/Mistvane.manifest;${MISTVANE_RC_HEADERS}")
set_source_files_properties(settings_dialog.rc PROPERTIES OBJECT_DEPENDS "${MISTVANE_RC_HEADERS}")

add_executable(Mistvane WIN32 Mistvane.rc settings_dialog.rc ${MISTVANE_ICON})
# The resource compiler finds the icon and the manifest on its include path.
target_include_directories(Mistvane PRIVATE ${CMAKE_CURRENT_SOURCE_DIR} ${CMAKE_CURRENT_BINARY_DIR})
target_link_libraries(Mistvane PRIVATE mistvane_core comctl32 shlwapi)
haze_windows_program(Mistvane)
