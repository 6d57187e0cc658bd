#!/bin/sh
# Runs COMMAND as on a machine that has only cmake, a C++ compiler and make:
# the test packages (GoogleTest, Google Benchmark, libvterm) cannot be found,
# nor the tools of the lanes beside the program (dosbox, zip, unzip, and
# dpkg-dev's and lintian's for the Debian package).
#
#   tools/without_test_packages.sh COMMAND [ARGUMENTS...]
#
# As root, COMMAND runs in a mount namespace of its own (unshare -m) in which
# the packages' headers, libraries, CMake and pkg-config files, and the
# programs dosbox, zip, unzip, dpkg-buildflags, dpkg-shlibdeps,
# dpkg-parsechangelog, lintian and the Windows cross compiler, are covered by
# an empty directory or file;
# nothing changes outside it.  Without root, CMake is told not to look for
# GoogleTest and Google Benchmark (a toolchain file named by the environment's
# CMAKE_TOOLCHAIN_FILE, read by a build directory's first configure) and
# pkg-config finds no package (PKG_CONFIG_LIBDIR): the programs stay visible.
set -eu
[ $# -gt 0 ] || { echo "usage: $0 COMMAND [ARGUMENTS...]" >&2; exit 2; }

if [ "${MIRZEL_HIDING:-}" = namespace ]; then
  # Inside the namespace: cover, check, run.
  empty=$MIRZEL_HIDE_DIR/empty
  nofile=$MIRZEL_HIDE_DIR/nofile
  multiarch=$(gcc -print-multiarch 2>/dev/null || dpkg-architecture -qDEB_HOST_MULTIARCH 2>/dev/null || true)
  lib=/usr/lib/${multiarch:-x86_64-linux-gnu}
  for d in /usr/include/gtest /usr/include/gmock /usr/src/googletest /usr/src/gtest /usr/src/gmock \
           /usr/include/benchmark "$lib/cmake/GTest" "$lib/cmake/benchmark"; do
    if [ -d "$d" ]; then mount --bind "$empty" "$d"; fi
  done
  for f in /usr/include/vterm.h /usr/include/vterm_keycodes.h "$lib"/pkgconfig/vterm.pc \
           "$lib"/pkgconfig/gtest*.pc "$lib"/pkgconfig/gmock*.pc "$lib"/pkgconfig/benchmark*.pc \
           "$lib"/libgtest* "$lib"/libgmock* "$lib"/libbenchmark* "$lib"/libvterm* \
           /usr/bin/dosbox /usr/bin/zip /usr/bin/unzip /usr/bin/dpkg-buildflags \
           /usr/bin/dpkg-shlibdeps /usr/bin/dpkg-parsechangelog /usr/bin/lintian \
           /usr/bin/x86_64-w64-mingw32-g++-posix /usr/bin/x86_64-w64-mingw32-g++-win32; do
    if [ -e "$f" ] && [ ! -L "$f" ]; then mount --bind "$nofile" "$f"; fi
  done
  if [ -e /usr/include/gtest/gtest.h ] || pkg-config --exists vterm 2>/dev/null; then
    echo "$0: the test packages are still visible" >&2
    exit 1
  fi
  exec "$@"
fi

hide=$(mktemp -d)
trap 'rm -rf "$hide"' EXIT
mkdir "$hide/empty"
: >"$hide/nofile"
if [ "$(id -u)" = 0 ] && unshare -m true 2>/dev/null; then
  status=0
  MIRZEL_HIDING=namespace MIRZEL_HIDE_DIR=$hide unshare -m sh "$0" "$@" || status=$?
  exit $status
fi
cat >"$hide/toolchain.cmake" <<'EOF'
set(CMAKE_DISABLE_FIND_PACKAGE_GTest ON CACHE BOOL "hidden by without_test_packages.sh")
set(CMAKE_DISABLE_FIND_PACKAGE_benchmark ON CACHE BOOL "hidden by without_test_packages.sh")
EOF
echo "$0: not root, so only CMake's and pkg-config's lookups are switched off" >&2
status=0
CMAKE_TOOLCHAIN_FILE=$hide/toolchain.cmake PKG_CONFIG_LIBDIR=$hide/empty "$@" || status=$?
exit $status
