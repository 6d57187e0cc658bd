#!/bin/sh
# Builds the Debian package of mirzel from the source tree, as a
# distribution's build makes it: the program alone (no DOS lane, no tests),
# linked dynamically, with the hardening flags of dpkg-buildflags, installed
# by `cmake --install` under the prefix /usr into a staging root, stripped.
# The files' times are SOURCE_DATE_EPOCH (the environment's, else the date of
# the latest entry of packaging/changelog), so two builds of one tree, in any
# directories, give the same bytes.
#
#   packaging/make_deb.sh SOURCE_DIR WORK_DIR OUTPUT_DIR CMAKE JOBS
set -eu
src=$(cd "$1" && pwd); work=$2; out=$3; cmake=$4; jobs=$5

changelog=$src/packaging/changelog
if [ -z "${SOURCE_DATE_EPOCH:-}" ]; then
  SOURCE_DATE_EPOCH=$(dpkg-parsechangelog -l "$changelog" -STimestamp)
fi
export SOURCE_DATE_EPOCH
version=$(dpkg-parsechangelog -l "$changelog" -SVersion)
arch=$(dpkg --print-architecture)

rm -rf "$work"
mkdir -p "$work" "$out"
work=$(cd "$work" && pwd)
# The staging root where dpkg-shlibdeps looks for a package's files.
root=$work/pkg/debian/mirzel

# dpkg-buildflags maps the directory it runs in (the source tree) to "." in
# what the compiler records; the build directory, where the compiler runs,
# is mapped likewise.  The linker's build ID sums up all of it.
flags() { (cd "$src" && DEB_BUILD_MAINT_OPTIONS=hardening=+all dpkg-buildflags --get "$1"); }
"$cmake" -S "$src" -B "$work/build" -DCMAKE_BUILD_TYPE=None -DCMAKE_INSTALL_PREFIX=/usr \
  -DMIRZEL_DISTRIBUTION=ON -DMIRZEL_TESTS=OFF \
  -DCMAKE_CXX_FLAGS="$(flags CXXFLAGS) $(flags CPPFLAGS) -ffile-prefix-map=$work/build=." \
  -DCMAKE_EXE_LINKER_FLAGS="$(flags LDFLAGS)" >"$work/configure.log" ||
  { cat "$work/configure.log"; exit 1; }
"$cmake" --build "$work/build" -j"$jobs"
DESTDIR=$root "$cmake" --install "$work/build" >"$work/install.log" ||
  { cat "$work/install.log"; exit 1; }

program=$root/usr/bin/mirzel
strip --remove-section=.comment --remove-section=.note --strip-unneeded "$program"
doc=$root/usr/share/doc/mirzel
install -m 0644 "$src/packaging/copyright" "$doc/copyright"
gzip -9n <"$changelog" >"$doc/changelog.gz"
for page in "$root"/usr/share/man/man1/*.1; do gzip -9n "$page"; done

# Depends: the shared libraries the program needs, as dpkg-shlibdeps finds
# them (it reads the package list of debian/control, and takes the directory
# that holds DEBIAN for the package's root).
mkdir -p "$root/DEBIAN"
printf 'Source: mirzel\n\nPackage: mirzel\nArchitecture: any\n' >"$work/pkg/debian/control"
depends=$(cd "$work/pkg" && dpkg-shlibdeps -O debian/mirzel/usr/bin/mirzel | sed -n 's/^shlibs:Depends=//p')
[ -n "$depends" ] || { echo "make_deb.sh: dpkg-shlibdeps found no dependency" >&2; exit 1; }

find "$root" -type d -exec chmod 0755 {} +
find "$root" -type f -exec chmod 0644 {} +
chmod 0755 "$program"
(cd "$root" && find usr -type f | LC_ALL=C sort | xargs md5sum) >"$root/DEBIAN/md5sums"
size=$(du -k -s --apparent-size "$root/usr" | cut -f1)
sed -e "s/@VERSION@/$version/" -e "s/@ARCH@/$arch/" -e "s/@SIZE@/$size/" \
    -e "s/@DEPENDS@/$depends/" "$src/packaging/control.in" >"$root/DEBIAN/control"
chmod 0644 "$root/DEBIAN/control" "$root/DEBIAN/md5sums"
find "$root" -exec touch --no-dereference -d "@$SOURCE_DATE_EPOCH" {} +

deb=$out/mirzel_${version}_$arch.deb
dpkg-deb --root-owner-group -Zxz --build "$root" "$deb" >/dev/null
echo "made $deb"
