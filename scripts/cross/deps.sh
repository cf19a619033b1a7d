#!/usr/bin/env bash
# Prepares what a cross compiler may see besides its own tree, for
# scripts/windows/build.sh and scripts/arm64/build.sh:
#
#   scripts/cross/deps.sh TOOLCHAIN_FILE BUILD_DIR [CMAKE_ARGUMENTS...]
#
# BUILD_DIR/deps receives copies of the header-only libraries from
# /usr/include (never /usr/include itself, whose glibc headers are the build
# machine's) with their CMake package files, and GoogleTest built with the
# toolchain from Debian's source in /usr/src/googletest, once per build folder.
# GoogleTest is left out when the build's CMake arguments hold -DVEXEL_TESTS=OFF.
set -euo pipefail

toolchain=$1
build=$2
deps=$build/deps
launcher=()
command -v ccache >/dev/null && launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)

# Header-only libraries: nlohmann-json, tl-expected, toml++. Copied with
# their times, so that copying them again rebuilds nothing.
mkdir -p "$deps/include" "$deps/share/cmake"
for headers in nlohmann tl toml++; do
  rm -rf "${deps:?}/include/$headers"
  cp -R --preserve=timestamps "/usr/include/$headers" "$deps/include/"
done
for package in nlohmann_json tl-expected; do
  rm -rf "${deps:?}/share/cmake/$package"
  cp -R --preserve=timestamps "/usr/share/cmake/$package" "$deps/share/cmake/"
done

tests=yes
for argument in "${@:3}"; do
  [ "$argument" != -DVEXEL_TESTS=OFF ] || tests=no
done
if [ "$tests" = yes ] && [ ! -f "$deps/lib/cmake/GTest/GTestConfig.cmake" ]; then
  cmake -S /usr/src/googletest -B "$build/googletest" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$toolchain" \
    -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$deps" -DBUILD_GMOCK=OFF "${launcher[@]}" >/dev/null
  cmake --build "$build/googletest"
  cmake --install "$build/googletest" >/dev/null
fi
