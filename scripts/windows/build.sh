#!/usr/bin/env bash
# Cross-builds vexel.exe and its test suite for 64-bit Windows on Debian 12,
# with mingw-w64 (scripts/install-deps.sh --windows installs what it needs):
#
#   scripts/windows/build.sh [BUILD_DIR] [CMAKE_ARGUMENTS...]   (default build-windows)
#
# BUILD_DIR/deps holds the header-only libraries and GoogleTest for the cross
# compiler (scripts/cross/deps.sh; GoogleTest is left out when the arguments
# hold -DVEXEL_TESTS=OFF). BUILD_DIR/vexel holds the build: vexel/vexel.exe and
# vexel/tests/vexel_tests.exe. scripts/windows/test.sh runs the suite under Wine.
set -euo pipefail

root=$(cd "$(dirname "$0")/../.." && pwd)
build=$(mkdir -p "${1:-$root/build-windows}" && cd "${1:-$root/build-windows}" && pwd)
toolchain=$root/cmake/mingw-w64-x86_64.cmake
launcher=()
command -v ccache >/dev/null && launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)

"$root/scripts/cross/deps.sh" "$toolchain" "$build" "${@:2}"

# The tests open the build's files by their Unix paths, which Wine serves
# as drive Z:; the runs themselves go through scripts/windows/wine.sh.
cmake -S "$root" -B "$build/vexel" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DCMAKE_FIND_ROOT_PATH="$build/deps" \
  -DVEXEL_TEST_PATH_PREFIX=Z: -DCMAKE_CROSSCOMPILING_EMULATOR="$root/scripts/windows/wine.sh;$build/wineprefix" \
  "${launcher[@]}" "${@:2}"
cmake --build "$build/vexel"
