#!/usr/bin/env bash
# Cross-builds a static vexel and its test suite for 64-bit ARM Linux
# (aarch64) on Debian 12, with g++-aarch64-linux-gnu
# (scripts/install-deps.sh --arm64 installs what it needs):
#
#   scripts/arm64/build.sh [BUILD_DIR] [CMAKE_ARGUMENTS...]   (default build-arm64)
#
# BUILD_DIR/deps holds the header-only libraries and GoogleTest for the cross
# compiler (scripts/cross/deps.sh; GoogleTest is left out when the arguments
# hold -DVEXEL_TESTS=OFF). BUILD_DIR/vexel holds the build: vexel/vexel and
# vexel/tests/vexel_tests. scripts/arm64/test.sh runs the suite under
# qemu-user-static, which CMake is given as the emulator: the tests and every
# vexel they start run through it, so nothing depends on the kernel knowing
# how to run ARM programs (binfmt_misc).
set -euo pipefail

root=$(cd "$(dirname "$0")/../.." && pwd)
build=$(mkdir -p "${1:-$root/build-arm64}" && cd "${1:-$root/build-arm64}" && pwd)
toolchain=$root/cmake/aarch64-linux-gnu.cmake
launcher=()
command -v ccache >/dev/null && launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)

"$root/scripts/cross/deps.sh" "$toolchain" "$build" "${@:2}"

qemu=$(command -v qemu-aarch64-static || true)
if [ -z "$qemu" ]; then
  echo "arm64/build.sh: no qemu-aarch64-static; scripts/install-deps.sh --arm64 installs it" >&2
  exit 1
fi
# -L: the ARM C and C++ runtimes of the cross toolchain, for the test programs
# (vexel itself is static and needs none).
cmake -S "$root" -B "$build/vexel" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DCMAKE_FIND_ROOT_PATH="$build/deps" \
  -DCMAKE_CROSSCOMPILING_EMULATOR="$qemu;-L;/usr/aarch64-linux-gnu" "${launcher[@]}" "${@:2}"
cmake --build "$build/vexel"
