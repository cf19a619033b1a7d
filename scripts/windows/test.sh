#!/usr/bin/env bash
# Runs the test suite of the Windows build (scripts/windows/build.sh) under
# Wine, Debian's wine and wine64:
#
#   scripts/windows/test.sh [BUILD_DIR] [CTEST_ARGUMENTS...]   (default build-windows)
#
# The Wine prefix lives in BUILD_DIR/wineprefix, never in ~/.wine. The
# wineserver, and the services that starting a prefix runs, outlive the
# command that starts them and keep whatever output they were given open:
# they get /dev/null, so that nothing reading this script's output waits for
# them, and the server is stopped at the end.
set -euo pipefail

root=$(cd "$(dirname "$0")/../.." && pwd)
build=$(cd "${1:-$root/build-windows}" && pwd)
# A UTF-8 locale, as scripts/windows/wine.sh gives every test.
export WINEPREFIX=$build/wineprefix WINEDEBUG=-all LC_ALL=C.UTF-8

mkdir -p "$WINEPREFIX"
# Status 2: a server for this prefix runs already.
wineserver --persistent >/dev/null 2>&1 </dev/null || [ $? -eq 2 ]
trap 'wineserver --kill >/dev/null 2>&1 || true' EXIT
# Creates the prefix the first time, and starts the session's services every
# time, ahead of the tests and their time limits.
wine wineboot >/dev/null 2>&1 </dev/null
status=0
ctest --test-dir "$build/vexel" --output-on-failure -j2 "${@:2}" || status=$?
"$root/scripts/cross/skipped_tests.sh" "$build/vexel"
exit "$status"
