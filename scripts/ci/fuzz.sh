#!/usr/bin/env bash
# Builds the fuzz targets of fuzz/ (clang, with libFuzzer, ASan and UBSan) in
# build-fuzz/ and runs each one for a while, starting from its seed corpus in
# fuzz/corpus/ and the files of examples/. Fails on any finding: a crash, a
# sanitizer report, a broken check, a leak, an input slower than 10 seconds or
# one that needs more than 2 GB.
#
#   scripts/ci/fuzz.sh [SECONDS_PER_TARGET] [TARGET...]   (default 20 s, every target)
#
# Inputs the fuzzer found interesting stay in build-fuzz/corpus/<target>/,
# findings in build-fuzz/findings/<target>/, each run's output in
# build-fuzz/fuzz-<target>.log.
set -euo pipefail
cd "$(dirname "$0")/../.."

seconds=${1:-20}
shift || true
build=${FUZZ_BUILD_DIR:-build-fuzz}
targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
  for folder in fuzz/corpus/*/; do targets+=("$(basename "$folder")"); done
fi

./scripts/install-deps.sh --fuzz
cmake -S . -B "$build" -G Ninja -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DVEXEL_FUZZ=ON -DVEXEL_TESTS=OFF >/dev/null
cmake --build "$build"

failed=()
for target in "${targets[@]}"; do
  mkdir -p "$build/corpus/$target" "$build/findings/$target"
  log=$build/fuzz-$target.log
  echo "fuzz_$target: ${seconds} s"
  # The first folder receives new inputs; the seeds are only read.
  if ! "$build/fuzz/fuzz_$target" -max_total_time="$seconds" -max_len=8192 -timeout=10 -rss_limit_mb=2048 \
    -artifact_prefix="$build/findings/$target/" "$build/corpus/$target" "fuzz/corpus/$target" examples \
    >"$log" 2>&1; then
    failed+=("$target")
    echo "fuzz_$target FOUND A FAULT; the end of $log:"
    tail -n 40 "$log"
  fi
done

if [ ${#failed[@]} -gt 0 ]; then
  echo "fuzz targets with findings: ${failed[*]} (inputs in $build/findings/)"
  exit 1
fi
echo "fuzz targets ran without findings: ${targets[*]}"
