#!/usr/bin/env bash
# Shows how vexel's time grows with hostile input sizes: every case is run on
# an input of size n and of size 2n, and the ratio of the two times is
# printed. Work linear in the input gives a ratio near 2, quadratic work near 4.
#
#   bench/scaling.sh [SCALE]   (default 1: the sizes below; 2 doubles them)
#
# BENCH_RUNS sets how many runs of each size are timed (the best counts, default 3).
# VEXEL_BIN=path times that executable instead of a release build made in
# build-bench/ (BENCH_BUILD_DIR), to compare two builds.
#
# Cases:
#   brackets      a line template of n "[" characters
#   nested_groups a module format of n nested "[…](red)" groups
#   placeholders  a usage-limits template of n "{pct}" placeholders
#   deep_folder   a session folder n components deep, searched for a configuration
#
# A benchmark, not a test: it reports and always exits 0 once it has run.
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
build=${BENCH_BUILD_DIR:-$root/build-bench}
scale=${1:-1}
runs=${BENCH_RUNS:-3}

if [ -n "${VEXEL_BIN:-}" ]; then
  vexel=$VEXEL_BIN
else
  cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DVEXEL_TESTS=OFF >/dev/null
  cmake --build "$build" --target vexel >/dev/null
  vexel=$build/vexel
fi
work=$build/scaling
rm -rf "$work"
mkdir -p "$work/home" "$work/empty-path"

repeat() { # TEXT COUNT: TEXT written COUNT times
  local text=$1 count=$2
  head -c $((${#text} * count)) < <(yes "$text" | tr -d '\n')
}

# Each generator writes $dir/config.toml and $dir/session.json for size $n.
gen_brackets() {
  { printf '[vexel]\nlines = ["'; repeat '[' "$n"; printf '"]\n'; } >"$dir/config.toml"
  cp "$root/examples/session.json" "$dir/session.json"
}
gen_nested_groups() {
  { printf '[vexel]\nlines = ["$vexel.model"]\n[vexel.model]\nformat = "'
    repeat '[' "$n"; printf '$value'; repeat '](red)' "$n"; printf '"\n'; } >"$dir/config.toml"
  cp "$root/examples/session.json" "$dir/session.json"
}
gen_placeholders() {
  { printf '[vexel]\nlines = ["$vexel.usage_limits"]\n[vexel.usage_limits]\nfive_hour_format = "'
    repeat '{pct}' "$n"; printf '"\n'; } >"$dir/config.toml"
  # The session's own rate limits answer the token: no login, cache or network.
  printf '{"rate_limits": {"five_hour": {"used_percentage": 37.4}, "seven_day": {"used_percentage": 12.6}}}\n' \
    >"$dir/session.json"
}
gen_deep_folder() {
  : >"$dir/config.toml" # unused: the configuration is searched for
  { printf '{"workspace": {"current_dir": "%s' "$work/missing"; repeat '/a' "$n"; printf '"}}\n'; } \
    >"$dir/session.json"
}

# Best of $runs wall times, in milliseconds, of one case at size $n.
time_case() {
  local name=$1 n=$2 best="" start end ms i args=()
  dir=$work/$name-$n
  mkdir -p "$dir"
  "gen_$name"
  [ "$name" = deep_folder ] || args=(--config "$dir/config.toml")
  for ((i = 0; i < runs; i++)); do
    start=${EPOCHREALTIME/./}
    env -i PATH="$work/empty-path" HOME="$work/home" "$vexel" "${args[@]}" <"$dir/session.json" >"$dir/out" 2>/dev/null ||
      true
    end=${EPOCHREALTIME/./}
    ms=$(((end - start) / 1000))
    if [ -z "$best" ] || [ "$ms" -lt "$best" ]; then best=$ms; fi
  done
  echo "$best"
}

echo "vexel $("$vexel" --version | cut -d' ' -f2), best of $runs runs; ratio = time(2n) / time(n): ~2 linear, ~4 quadratic"
printf '%-14s %9s %10s %10s %7s\n' case n "time(n)" "time(2n)" ratio
for entry in brackets:200000 nested_groups:50000 placeholders:100000 deep_folder:20000; do
  name=${entry%%:*}
  n=$((${entry#*:} * scale))
  t1=$(time_case "$name" "$n")
  t2=$(time_case "$name" $((2 * n)))
  ratio=$(awk -v a="$t1" -v b="$t2" 'BEGIN { if (a > 0) printf "%.2f", b / a; else print "-" }')
  printf '%-14s %9d %8d ms %8d ms %7s\n' "$name" "$n" "$t1" "$t2" "$ratio"
done
