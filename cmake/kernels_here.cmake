# The kernels that run on this machine, by the build's probe
# (src/kernels/probe.cpp), which links the program's own choice and the
# target processor's folder: MIRZEL_KERNELS_HERE (named and portable at
# least) and MIRZEL_KERNELS_NOT_HERE, the build's kernels that this CPU does
# not run.  ctest forces each kernel that runs here, and so does the Wine
# lane; each one that does not run is said so, by the same line everywhere.
# A build for another processor, or one whose probe cannot run, has named
# and portable here.
set(MIRZEL_KERNELS_HERE named portable)
set(MIRZEL_KERNELS_NOT_HERE)
if(NOT CMAKE_CROSSCOMPILING)
  try_run(probe_ran probe_built ${CMAKE_BINARY_DIR}/kernels_here
    SOURCES ${CMAKE_SOURCE_DIR}/src/kernels/probe.cpp ${MIRZEL_KERNEL_SOURCES}
      ${CMAKE_SOURCE_DIR}/src/textform/encode_bulk.cpp
      ${CMAKE_SOURCE_DIR}/src/textform/decode_bulk_portable.cpp
    CMAKE_FLAGS "-DINCLUDE_DIRECTORIES=${CMAKE_SOURCE_DIR}/src;${CMAKE_SOURCE_DIR}/src/platform/flat"
    COMPILE_OUTPUT_VARIABLE probe_compile_said
    RUN_OUTPUT_VARIABLE probe_said)
  if(probe_built AND probe_ran EQUAL 0)
    string(REGEX MATCH "^([^\n]*)\n([^\n]*)" probe_lines "${probe_said}")
    separate_arguments(MIRZEL_KERNELS_HERE UNIX_COMMAND "${CMAKE_MATCH_1}")
    separate_arguments(MIRZEL_KERNELS_NOT_HERE UNIX_COMMAND "${CMAKE_MATCH_2}")
  else()
    # ./test.sh requires every lane: a probe that fails would test the
    # vector kernels nowhere, silently
    if(MIRZEL_REQUIRE_ALL_LANES)
      message(FATAL_ERROR "MIRZEL: the kernels' probe did not build or run:\n${probe_compile_said}")
    endif()
    message(STATUS "MIRZEL: kernels' probe off: it did not build or run (named and portable alone are tested)")
  endif()
endif()
message(STATUS "MIRZEL: kernels that run here: ${MIRZEL_KERNELS_HERE}")
