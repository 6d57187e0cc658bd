# The aarch64 lane, so that the portable kernels and every line of the host
# outside x86 stay sound: mirzel cross-built for aarch64
# (cmake/aarch64-linux-gnu.cmake) in build/aarch64, with its in-process
# tests, which run there under qemu-user (aarch64.in_process); and every
# test of the real program here once more against that mirzel (TEST_PREFIX
# aarch64.), started through qemu-aarch64, the launcher in front of its path
# in MIRZEL_TEST_BINARY.  The in-process tests are linked dynamically and
# start through `qemu-aarch64 -L /usr/aarch64-linux-gnu` (the toolchain's
# emulator), which finds their loader and libraries there; mirzel is linked
# statically and starts without -L, which would also map the absolute paths
# that it walks from the root ("/" itself first) into that directory.  The
# test programs themselves (the harness with
# libvterm) stay native: only the program under test changes CPU.
if(NOT MIRZEL_AARCH64)
  return()
endif()
find_program(MIRZEL_AARCH64_CXX aarch64-linux-gnu-g++)
find_program(MIRZEL_QEMU_AARCH64 qemu-aarch64)
set(missing)
if(NOT MIRZEL_AARCH64_CXX)
  list(APPEND missing "aarch64-linux-gnu-g++ (g++-aarch64-linux-gnu)")
endif()
if(NOT MIRZEL_QEMU_AARCH64)
  list(APPEND missing "qemu-aarch64 (qemu-user)")
endif()
if(NOT EXISTS /usr/aarch64-linux-gnu/lib/libc.a)
  list(APPEND missing "the aarch64 C library (libc6-dev-arm64-cross)")
endif()
if(NOT EXISTS "${MIRZEL_GTEST_SOURCE}/CMakeLists.txt")
  list(APPEND missing "GoogleTest's sources (googletest)")
endif()
if(missing)
  list(JOIN missing ", " missing)
  mirzel_lane_off("aarch64" "not found: ${missing}")
  return()
endif()

include(ExternalProject)
set(aarch64_build ${CMAKE_BINARY_DIR}/aarch64)
ExternalProject_Add(mirzel_aarch64
  SOURCE_DIR ${CMAKE_SOURCE_DIR}
  BINARY_DIR ${aarch64_build}
  CMAKE_ARGS -DCMAKE_TOOLCHAIN_FILE=${CMAKE_SOURCE_DIR}/cmake/aarch64-linux-gnu.cmake
    -DCMAKE_BUILD_TYPE=${CMAKE_BUILD_TYPE} -DMIRZEL_DOS=OFF -DMIRZEL_WINDOWS=OFF -DMIRZEL_BENCH=OFF -DMIRZEL_FUZZ=OFF -DMIRZEL_WEB=OFF
    -DMIRZEL_AARCH64=OFF -DMIRZEL_GTEST_SOURCE=${MIRZEL_GTEST_SOURCE} -DMIRZEL_REQUIRE_ALL_LANES=ON
  INSTALL_COMMAND ""
  BUILD_ALWAYS ON)

set(aarch64_launcher "${MIRZEL_QEMU_AARCH64}")
add_test(NAME aarch64.in_process
  COMMAND ${CMAKE_CTEST_COMMAND} --test-dir ${aarch64_build} --output-on-failure --no-tests=error)
foreach(source ${MIRZEL_TEST_SOURCES})
  get_filename_component(name ${source} NAME_WE)
  # The harness's own test starts no mirzel; the vim plugin's are the plugin's.
  if(TARGET ${name} AND NOT name MATCHES "^vim_")
    add_dependencies(${name} mirzel_aarch64)
    # strace's fault injection acts on the host's calls, which qemu-user makes
    # in its own way: the runs killed at a step of a replacement in place are
    # the x86-64 program's alone.
    gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST TEST_PREFIX "aarch64."
      TEST_FILTER "-Commands.KilledRunsLeaveTheFormAsItWasOrWholeAndNew"
      PROPERTIES TIMEOUT 240
      ENVIRONMENT "MIRZEL_TEST_BINARY=${aarch64_launcher} ${aarch64_build}/mirzel")
  endif()
endforeach()
