#!/usr/bin/env bash
# CI: the whole suite built with clang and LLVM's libc++, the nearest this
# machine comes to Apple clang: it catches code that only builds because
# libstdc++ happens to include a header, and warnings GCC does not give.
#
#   scripts/ci/clang-libcxx.sh [BUILD_DIR]      (default build-libcxx)
#
# Installs what it needs with `scripts/install-deps.sh --clang`. Debian's
# libgtest is built against libstdc++, which a libc++ program cannot link
# with, so GoogleTest is built here from Debian's own source in
# /usr/src/googletest.
set -euo pipefail
cd "$(dirname "$0")/../.."
./scripts/install-deps.sh --clang

build=${1:-build-libcxx}
started=$SECONDS
compilers=(-DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_CXX_FLAGS=-stdlib=libc++
  -DCMAKE_EXE_LINKER_FLAGS=-stdlib=libc++)

cmake -S /usr/src/googletest -B "$build/googletest" -G Ninja -DCMAKE_BUILD_TYPE=Release "${compilers[@]}" \
  -DCMAKE_INSTALL_PREFIX="$PWD/$build/googletest-install" >/dev/null
cmake --build "$build/googletest"
cmake --install "$build/googletest" >/dev/null

# The executable links libc++ dynamically, as it would on macOS, where no
# static C runtime exists.
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DVEXEL_STATIC=OFF "${compilers[@]}" \
  -DCMAKE_PREFIX_PATH="$PWD/$build/googletest-install"
cmake --build "$build"
if ! readelf -dW "$build/vexel" | grep -q 'libc++'; then
  echo "clang-libcxx: $build/vexel is not linked against libc++" >&2
  exit 1
fi
ctest --test-dir "$build" --output-on-failure -j2
echo "clang-libcxx: built and tested in $((SECONDS - started)) s"
