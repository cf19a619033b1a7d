#!/usr/bin/env bash
# Measures how long vexel takes to answer one status-line refresh, side by side
# with the floor: a trivial static program that only reads the session and
# prints a line. Every configuration in bench/scenarios/ is one scenario; a
# scenario <name>.toml uses <name>.json beside it as its session when there is
# one, else examples/session.json.
#
#   bench/run.sh [RUNS]        (default 500 pairs; BENCH_BUILD_DIR=build-bench)
#
# A benchmark, not a test: it reports and always exits 0 once it has run.
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
build=${BENCH_BUILD_DIR:-$root/build-bench}
runs=${1:-500}

cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DVEXEL_TESTS=OFF >/dev/null
cmake --build "$build" --target vexel >/dev/null
cc -O2 -static -o "$build/bench-floor" "$root/bench/floor.c"
cc -O2 -static -o "$build/bench-harness" "$root/bench/harness.c"

echo "vexel $("$build/vexel" --version | cut -d' ' -f2), $(nproc) CPUs, $runs pairs per scenario"
echo "targets for the everyday scenario: median ratio <= 1.80x, peak RSS <= 4.00 MB"
for config in "$root"/bench/scenarios/*.toml; do
  name=$(basename "$config" .toml)
  session="${config%.toml}.json"
  [ -f "$session" ] || session="$root/examples/session.json"
  echo
  echo "== $name"
  # A clean environment: no user configuration or log filter leaks into the figures.
  env -i PATH=/usr/bin:/bin "$build/vexel" --config "$config" <"$session" | sed 's/^/  | /'
  env -i PATH=/usr/bin:/bin "$build/bench-harness" "$runs" "$session" "$build/bench-floor" -- \
    "$build/vexel" --config "$config"
done
