# dos-dist: MIRZEL.ZIP, what a DOS user gets: MIRZEL.EXE and its manual
# MIRZELDC.TXT, stored with DOS names and attributes (zip -k).
#   cmake --build build --target dos-dist      # build/dos/MIRZEL.ZIP
find_program(MIRZEL_ZIP zip)
if(NOT MIRZEL_ZIP)
  mirzel_lane_off("dos-dist (MIRZEL.ZIP)" "not found: zip")
  return()
endif()
set(MIRZEL_DIST_ZIP ${CMAKE_CURRENT_BINARY_DIR}/MIRZEL.ZIP)
set(MIRZEL_MANUAL ${CMAKE_SOURCE_DIR}/doc/MIRZELDC.TXT)
# The two files are packed from copies that carry MIRZEL_SOURCE_DATE (the
# time of the tree, not of the build), read in UTC, so that two builds of
# one tree give the same zip.
set(stage ${CMAKE_CURRENT_BINARY_DIR}/dist)
add_custom_command(OUTPUT ${MIRZEL_DIST_ZIP}
  COMMAND ${CMAKE_COMMAND} -E rm -rf ${MIRZEL_DIST_ZIP} ${stage}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${stage}
  COMMAND ${CMAKE_COMMAND} -E copy ${MIRZEL_EXE} ${MIRZEL_MANUAL} ${stage}
  COMMAND touch -d ${MIRZEL_SOURCE_DATE} ${stage}/MIRZEL.EXE ${stage}/MIRZELDC.TXT
  COMMAND ${CMAKE_COMMAND} -E env TZ=UTC0
          ${MIRZEL_ZIP} -q -j -X -k ${MIRZEL_DIST_ZIP} ${stage}/MIRZEL.EXE ${stage}/MIRZELDC.TXT
  DEPENDS ${MIRZEL_EXE} ${MIRZEL_MANUAL}
  COMMENT "DOS: packing MIRZEL.ZIP"
  VERBATIM)
add_custom_target(dos-dist DEPENDS ${MIRZEL_DIST_ZIP})
# MIRZEL.EXE is made by mirzel_dos; finishing it first keeps its rules from
# running twice at once in a parallel build.
add_dependencies(dos-dist mirzel_dos)
