# Prints, one a line, the sources that must compile freestanding: the core,
# the rooms beside it and the commands' shared host, from sources.cmake.
# tools/check_freestanding.sh runs it when it is given no sources:
#   cmake -DMIRZEL_ROOT=TOP -P cmake/freestanding_sources.cmake
include(${MIRZEL_ROOT}/cmake/sources.cmake)
foreach(source ${MIRZEL_CORE_SOURCES} ${MIRZEL_EDITING_SOURCES} ${MIRZEL_PATCH_SOURCES}
    ${MIRZEL_COMMAND_HOST_SOURCES})
  message(NOTICE ${source})
endforeach()
