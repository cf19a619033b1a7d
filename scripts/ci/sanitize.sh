#!/usr/bin/env bash
# CI: the whole suite again, built for debugging with AddressSanitizer and
# UndefinedBehaviorSanitizer: any report fails the test that caused it.
#
#   scripts/ci/sanitize.sh [BUILD_DIR]      (default build-sanitize)
set -euo pipefail
cd "$(dirname "$0")/../.."
./scripts/install-deps.sh

build=${1:-build-sanitize}
started=$SECONDS
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DVEXEL_SANITIZE=ON
cmake --build "$build"
ctest --test-dir "$build" --output-on-failure -j2
echo "sanitize: built and tested in $((SECONDS - started)) s"
