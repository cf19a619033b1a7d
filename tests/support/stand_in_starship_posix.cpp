#include "platform/path.hpp"
#include "support/scoped_env.hpp"
#include "support/stand_in_starship.hpp"

namespace vexel::test {

// A shell script that records how it was run and answers as told.
StandInStarship::StandInStarship() {
  // The script finds record through its own path ($0), so it works from any working folder; $2
  // picks the per-argument output and behaviour files.
  const std::string script = R"sh(#!/bin/sh
r="$(dirname "$0")/../record"
printf '%s\n' "$@" > "$r/argv"
pwd -P > "$r/cwd"
env > "$r/env"
rm -f "$r/config"
if [ "${STARSHIP_CONFIG+set}" = set ]; then cat "$STARSHIP_CONFIG" > "$r/config" 2>/dev/null; fi
echo run >> "$r/runs"
echo $$ >> "$r/pids"
echo $PPID > "$r/parent"
output() { if [ -f "$r/output.$2" ]; then cat "$r/output.$2"; else cat "$r/output"; fi; }
if [ -f "$r/behaviour.$2" ]; then b=$(cat "$r/behaviour.$2"); else b=$(cat "$r/behaviour" 2>/dev/null); fi
case "$b" in
  stop) output "$@"; kill -STOP $$ ;;
  sleep) output "$@"; sleep 60 & echo $! >> "$r/pids"; wait ;;
  background) output "$@"; sleep 60 & echo $! >> "$r/pids" ;;
  endless) exec yes starship ;;
  flood) head -c 70000 /dev/zero | tr '\0' x ;;
  *) output "$@" ;;
esac
exit "$(cat "$r/status")"
)sh";
  // write creates bin/ for the script, which is then made executable by its owner; set_output and
  // set_status create the output and status files the script reads on every run.
  std::filesystem::permissions(m_dir.write("bin/starship", script), std::filesystem::perms::owner_all);
  set_output("");
  set_status(0);
}

std::string StandInStarship::path_with_starship() const {
  return platform::path_to_utf8(m_dir.path() / "bin") + ":" + get_env("PATH").value_or("/usr/bin:/bin");
}

}  // namespace vexel::test
