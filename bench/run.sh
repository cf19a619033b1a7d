#!/usr/bin/env bash
# Measures how long vexel takes to answer one status-line refresh, side by side
# with the floor: a trivial static program that only reads the session and
# prints a line. Every configuration in bench/scenarios/ is one scenario; a
# scenario <name>.toml uses <name>.json beside it as its session when there is
# one, else examples/session.json.
#
#   bench/run.sh [RUNS]        (default 500 pairs; BENCH_BUILD_DIR=build-bench)
#
# A scenario that needs files or environment (caches, a login, a home folder)
# prepares them in <name>.setup.sh beside it. The script is sourced with
#   $root  the repository,
#   $work  an empty folder of the scenario's own under the build folder,
# and may set
#   session=FILE             the session document to render,
#   scenario_env=(VAR=VALUE) variables added to the otherwise empty environment,
#   keep_fresh=(FILE...)     files made fresh (modification time now) before
#                            every vexel run, outside the timed interval,
#   stand_ins=(PROGRAM...)   programs vexel must not start on this path: a
#                            stand-in that leaves a mark goes first on PATH,
#                            and the script reports whether any mark was left,
#   config_args=(ARG...)     how vexel is told its configuration (by default
#                            --config and the scenario's file; none makes it
#                            search as a user's refresh does).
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
# Both programs are timed as installed copies, as users run vexel: the file the
# linker writes starts measurably slower than the same bytes copied (4 to 10 %
# on the machines tried), which would only measure how the build wrote it.
mkdir -p "$build/bench-installed"
install -m 755 "$build/vexel" "$build/bench-floor" "$build/bench-installed/"
vexel=$build/bench-installed/vexel
floor=$build/bench-installed/bench-floor

# Whether anything (a network library above all) can be mapped at start: the
# loader only runs for an executable with an interpreter and needed libraries.
describe_executable() {
  local linking interpreter needed
  linking=$(file -b "$vexel" 2>/dev/null | grep -oE '(static-pie|statically|dynamically) linked' || echo "linked")
  interpreter=$(readelf -lW "$vexel" | grep -o 'program interpreter: [^]]*' || true)
  needed=$(readelf -dW "$vexel" | grep '(NEEDED)' | grep -o '\[.*\]' | tr -d '[]' | paste -sd' ' || true)
  if [ -z "$interpreter" ] && [ -z "$needed" ]; then
    echo "executable: $linking, no program interpreter, no shared library: nothing else is mapped at start"
  else
    echo "executable: $linking, ${interpreter:-no program interpreter}, needs: ${needed:-nothing}"
  fi
}

make_stand_in() {
  local program=$1 folder=$2 marks=$3
  cat >"$folder/$program" <<EOF
#!/bin/sh
# Stand-in: vexel should never start $program in this scenario.
echo "$program \$*" >>"$marks"
echo "stand-in $program"
exit 1
EOF
  chmod +x "$folder/$program"
}

# One run under strace: children and threads started, and the files opened.
trace_one_run() {
  local trace=$work/trace
  command -v strace >/dev/null || return 0
  [ ${#keep_fresh[@]} -eq 0 ] || touch -c "${keep_fresh[@]}"
  if ! env -i "${environment[@]}" strace -f -qq -o "$trace" -e trace=process,openat \
    "$vexel" "${config_args[@]}" <"$session" >/dev/null 2>&1; then
    echo "  traced run            strace could not trace vexel here"
    return 0
  fi
  local started execs libraries opened
  started=$(grep -cE '(^|[^a-z_])(clone3?|v?fork)\(' "$trace" || true)
  execs=$(grep -c 'execve(' "$trace" || true)
  libraries=$(grep -cE 'openat\(.*\.so[."]' "$trace" || true)
  opened=$(grep -oE 'openat\([^"]*"[^"]*"' "$trace" | sed 's/.*"\(.*\)"/\1/; s|.*/||' | sort -u | paste -sd' ')
  echo "  traced run            $started threads or children started, $((execs - 1)) programs run," \
    "$libraries shared libraries opened"
  echo "  files opened          ${opened:-none}"
}

report_stand_ins() {
  local marks=$work/stand-ins.log
  [ ${#stand_ins[@]} -gt 0 ] || return 0
  if [ -s "$marks" ]; then
    echo "  stand-ins             STARTED $(wc -l <"$marks") times: $(cut -d' ' -f1 "$marks" | sort | uniq -c | tr -s ' \n' ' ')"
  else
    echo "  stand-ins             ${stand_ins[*]} never started"
  fi
}

run_scenario() {
  local config=$1 name
  name=$(basename "$config" .toml)
  work=$build/scenarios/$name
  rm -rf "$work"
  mkdir -p "$work"

  session="${config%.toml}.json"
  [ -f "$session" ] || session="$root/examples/session.json"
  scenario_env=() keep_fresh=() stand_ins=() config_args=(--config "$config")
  local setup="${config%.toml}.setup.sh"
  # shellcheck source=/dev/null
  [ -f "$setup" ] && source "$setup"

  local path=/usr/bin:/bin program
  if [ ${#stand_ins[@]} -gt 0 ]; then
    mkdir -p "$work/stand-ins"
    for program in "${stand_ins[@]}"; do make_stand_in "$program" "$work/stand-ins" "$work/stand-ins.log"; done
    path=$work/stand-ins:$path
  fi
  # A clean environment: no user configuration or log filter leaks into the figures.
  environment=(PATH="$path" "${scenario_env[@]}")
  local touch_args=() file
  for file in "${keep_fresh[@]}"; do touch_args+=(--touch "$file"); done

  echo
  echo "== $name"
  [ ${#keep_fresh[@]} -eq 0 ] || touch -c "${keep_fresh[@]}"
  env -i "${environment[@]}" "$vexel" "${config_args[@]}" <"$session" | sed 's/^/  | /'
  trace_one_run
  env -i "${environment[@]}" "$build/bench-harness" "${touch_args[@]}" "$runs" "$session" "$floor" -- \
    "$vexel" "${config_args[@]}"
  report_stand_ins
}

echo "vexel $("$vexel" --version | cut -d' ' -f2), $(nproc) CPUs, $runs pairs per scenario"
describe_executable
echo "targets: median ratio <= 1.80x (everyday), 1.90x (passthrough), 2.00x (usage), layout and discovery within" \
  "5 % of everyday; peak RSS <= 4.00 MB"
for config in "$root"/bench/scenarios/*.toml; do
  # A subshell each, so nothing a setup script sets reaches the next scenario.
  (run_scenario "$config")
done
