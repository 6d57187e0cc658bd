#!/bin/sh
# The Wine lane's prefix: one fresh prefix in a temporary directory for a
# whole test run, shared by the lane's tests, with a wineserver that stays
# up until the run is over (the first boot of a prefix takes seconds).
#   wine_prefix.sh start PATH_FILE    makes it; its path goes into PATH_FILE
#   wine_prefix.sh stop PATH_FILE     ends its wineserver and removes it
# Wine starts with the address space's randomization off (setarch -R): this
# Wine has no preloader, and a randomized heap sometimes lies over a page
# that Wine must map at a fixed address (see wine_test.cpp's wineOptions).
set -eu
action=$1 pathFile=$2
export WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=" DISPLAY=
case $action in
  start)
    if [ -f "$pathFile" ]; then sh "$0" stop "$pathFile"; fi
    prefix=$(mktemp -d /tmp/mirzel-wine-XXXXXX)
    export WINEPREFIX=$prefix
    wineserver -p </dev/null >/dev/null 2>&1
    setarch -R wineboot -i </dev/null >"$prefix.log" 2>&1 || { cat "$prefix.log"; exit 1; }
    rm -f "$prefix.log"
    echo "$prefix" >"$pathFile"
    ;;
  stop)
    [ -f "$pathFile" ] || exit 0
    prefix=$(cat "$pathFile")
    WINEPREFIX=$prefix wineserver -k 2>/dev/null || true
    WINEPREFIX=$prefix wineserver -w 2>/dev/null || true
    case $prefix in /tmp/mirzel-wine-*) rm -rf "$prefix" ;; esac
    rm -f "$pathFile"
    ;;
esac
