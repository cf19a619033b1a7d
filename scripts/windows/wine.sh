#!/bin/sh
# Runs a Windows program under Wine with the build's own prefix:
#   scripts/windows/wine.sh PREFIX PROGRAM [ARGUMENTS...]
# CTest runs every test of the Windows build through it.
prefix=$1
shift
WINEPREFIX=$prefix WINEDEBUG=${WINEDEBUG:--all} exec wine "$@"
