#!/usr/bin/env bash
# Runs the test suite of the arm64 build (scripts/arm64/build.sh) under
# qemu-user-static, the emulator that build gave CMake:
#
#   scripts/arm64/test.sh [BUILD_DIR] [CTEST_ARGUMENTS...]   (default build-arm64)
set -euo pipefail

root=$(cd "$(dirname "$0")/../.." && pwd)
build=$(cd "${1:-$root/build-arm64}" && pwd)
status=0
ctest --test-dir "$build/vexel" --output-on-failure -j2 "${@:2}" || status=$?
"$root/scripts/cross/skipped_tests.sh" "$build/vexel"
exit "$status"
