# The release zip, packed at every build of the Windows preset from the very
# program files that this build's tests run, so that what ships is what was
# tested. It packs again each time because its time comes from the commit,
# which the build cannot see change.
set(HAZE_RELEASE_DIR ${CMAKE_BINARY_DIR}/release)
add_custom_target(release_zip ALL
  COMMAND ${Python3_EXECUTABLE} ${PROJECT_SOURCE_DIR}/scripts/make_release.py
          $<TARGET_FILE:Mistvane> $<TARGET_FILE:Deriza> ${HAZE_RELEASE_DIR}
  COMMENT "Packing the release zip"
  VERBATIM)
add_dependencies(release_zip Mistvane Deriza)
