#!/bin/sh
# Packs MIRZEL-WIN64.ZIP: mirzel.exe, the manual in UTF-8 and the README for
# Windows users, with CR LF line ends.  Every file gets one fixed time and
# mode and the zip no extra fields (-X), so two builds give the same bytes.
#   dist.sh ZIP EXE MANUAL README STAGING_DIR DATE
# DATE: the files' time, as touch -d reads it (the tree's, not the build's).
set -eu
zip=$1 exe=$2 manual=$3 readme=$4 stage=$5 date=$6
rm -rf "$stage" "$zip"
mkdir -p "$stage"
cp "$exe" "$stage/mirzel.exe"
iconv -f CP437 -t UTF-8 "$manual" >"$stage/MIRZELDC.TXT"
cp "$readme" "$stage/README.TXT"
for f in mirzel.exe MIRZELDC.TXT README.TXT; do
  chmod 0644 "$stage/$f"
  touch -d "$date" "$stage/$f"
done
(cd "$stage" && TZ=UTC0 zip -q -X -D "$zip" README.TXT mirzel.exe MIRZELDC.TXT)
