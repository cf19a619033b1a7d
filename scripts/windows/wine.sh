#!/bin/sh
# Runs a Windows program under Wine with the build's own prefix:
#   scripts/windows/wine.sh PREFIX PROGRAM [ARGUMENTS...]
# CTest runs every test of the Windows build through it.
prefix=$1
shift
# Wine names Unix files in the locale's character set: without a UTF-8
# locale (a bare environment has none) no path outside ASCII can be made.
WINEPREFIX=$prefix WINEDEBUG=${WINEDEBUG:--all} LC_ALL=C.UTF-8 exec wine "$@"
