# The program's sources, listed once for every build that compiles them: the
# native build (CMakeLists.txt), the Windows cross build (windows/), the DOS
# build (dos/) and the freestanding check (tools/check_freestanding.sh, to
# which ctest hands the core's list).  Include it with MIRZEL_ROOT set to the
# top of the tree.
#
#   MIRZEL_CORE_SOURCES    the core: freestanding, the same on every host
#   MIRZEL_KERNEL_SOURCES  the one choice of the converters' kernels and the
#                          target processor's folder (for the hosts that
#                          choose at run time)
#   MIRZEL_KERNEL_FOLDER   that folder, under src/kernels/
#
# A room of the core is one line of MIRZEL_CORE_ROOTS.  A target processor
# with kernels of its own is one line of the table below: the pattern of
# CMAKE_SYSTEM_PROCESSOR and its folder, every .cpp of which is compiled
# (a processor that matches none gets any/: the portable kernels alone).

# A build re-globs when a room gains a file; a script (cmake -P, as
# freestanding_sources.cmake is run) cannot ask for that.
if(CMAKE_SCRIPT_MODE_FILE)
  set(glob_depends)
else()
  set(glob_depends CONFIGURE_DEPENDS)
endif()

set(MIRZEL_CORE_ROOTS
  src/frame
  src/cmdline
  src/textform)

set(MIRZEL_KERNEL_FOLDERS
  "^(x86_64|AMD64|amd64)$" x86)

set(MIRZEL_CORE_SOURCES)
foreach(room ${MIRZEL_CORE_ROOTS})
  file(GLOB room_sources ${glob_depends} ${MIRZEL_ROOT}/${room}/*.cpp)
  list(APPEND MIRZEL_CORE_SOURCES ${room_sources})
endforeach()
list(SORT MIRZEL_CORE_SOURCES)  # the programs' link order, whatever the rooms' order

set(MIRZEL_KERNEL_FOLDER any)
set(folders ${MIRZEL_KERNEL_FOLDERS})
while(folders)
  list(POP_FRONT folders pattern folder)
  if(CMAKE_SYSTEM_PROCESSOR MATCHES "${pattern}")
    set(MIRZEL_KERNEL_FOLDER ${folder})
    break()
  endif()
endwhile()
file(GLOB MIRZEL_KERNEL_SOURCES ${glob_depends}
  ${MIRZEL_ROOT}/src/kernels/${MIRZEL_KERNEL_FOLDER}/*.cpp)
list(PREPEND MIRZEL_KERNEL_SOURCES ${MIRZEL_ROOT}/src/kernels/choice.cpp)

# The freestanding rooms beside the core (the editing rules, the patches),
# which the Linux, Windows and web programs take, and the commands beside
# the conversion that the Linux and Windows programs run over them.
file(GLOB MIRZEL_EDITING_SOURCES ${glob_depends} ${MIRZEL_ROOT}/src/editing/*.cpp)
file(GLOB MIRZEL_PATCH_SOURCES ${glob_depends} ${MIRZEL_ROOT}/src/patch/*.cpp)
file(GLOB MIRZEL_COMMAND_SOURCES ${glob_depends} ${MIRZEL_ROOT}/src/commands/*.cpp)
# The commands' host written once over the adapter (src/platform/shared,
# which the Linux, Windows and web builds take whole; the web program never
# calls it, and its linker drops it): freestanding, so the freestanding
# check compiles it too.
set(MIRZEL_COMMAND_HOST_SOURCES ${MIRZEL_ROOT}/src/platform/shared/command_host.cpp)
