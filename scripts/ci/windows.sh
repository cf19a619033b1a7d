#!/usr/bin/env bash
# CI: vexel.exe cross-built for Windows with mingw-w64, and the whole suite
# run under Wine, beside the Linux runs.
#
#   scripts/ci/windows.sh [BUILD_DIR]      (default build-windows)
#
# Installs what it needs with `scripts/install-deps.sh --windows`; the Wine
# prefix lives in BUILD_DIR, and the wineserver is stopped at the end.
set -euo pipefail
cd "$(dirname "$0")/../.."
./scripts/install-deps.sh --windows

build=${1:-build-windows}
started=$SECONDS
scripts/windows/build.sh "$build"
built=$SECONDS
scripts/windows/test.sh "$build"
echo "windows: cross-built in $((built - started)) s, tested under Wine in $((SECONDS - built)) s"
