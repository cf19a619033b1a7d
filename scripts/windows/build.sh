#!/usr/bin/env bash
# Cross-builds vexel.exe and its test suite for 64-bit Windows on Debian 12,
# with mingw-w64 (scripts/install-deps.sh --windows installs what it needs):
#
#   scripts/windows/build.sh [BUILD_DIR]      (default build-windows)
#
# BUILD_DIR/deps holds what the cross compiler may see besides the mingw-w64
# tree: copies of the header-only libraries from /usr/include (never
# /usr/include itself, whose glibc headers would be taken for Windows ones)
# with their CMake package files, and GoogleTest built from Debian's source
# in /usr/src/googletest. BUILD_DIR/vexel holds the build: vexel/vexel.exe and
# vexel/tests/vexel_tests.exe. scripts/windows/test.sh runs the suite under Wine.
set -euo pipefail

root=$(cd "$(dirname "$0")/../.." && pwd)
build=$(mkdir -p "${1:-$root/build-windows}" && cd "${1:-$root/build-windows}" && pwd)
deps=$build/deps
toolchain=$root/cmake/mingw-w64-x86_64.cmake
launcher=()
command -v ccache >/dev/null && launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)

# Header-only libraries: nlohmann-json, tl-expected, toml++.
mkdir -p "$deps/include" "$deps/share/cmake"
for headers in nlohmann tl toml++; do
  rm -rf "${deps:?}/include/$headers"
  cp -R "/usr/include/$headers" "$deps/include/"
done
for package in nlohmann_json tl-expected; do
  rm -rf "${deps:?}/share/cmake/$package"
  cp -R "/usr/share/cmake/$package" "$deps/share/cmake/"
done

# GoogleTest, once per build folder.
if [ ! -f "$deps/lib/cmake/GTest/GTestConfig.cmake" ]; then
  cmake -S /usr/src/googletest -B "$build/googletest" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$toolchain" \
    -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$deps" -DBUILD_GMOCK=OFF "${launcher[@]}" >/dev/null
  cmake --build "$build/googletest"
  cmake --install "$build/googletest" >/dev/null
fi

# The tests open the build's files by their Unix paths, which Wine serves
# as drive Z:; the runs themselves go through scripts/windows/wine.sh.
cmake -S "$root" -B "$build/vexel" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DCMAKE_FIND_ROOT_PATH="$deps" \
  -DVEXEL_TEST_PATH_PREFIX=Z: -DCMAKE_CROSSCOMPILING_EMULATOR="$root/scripts/windows/wine.sh;$build/wineprefix" \
  "${launcher[@]}" "${@:2}"
cmake --build "$build/vexel"
