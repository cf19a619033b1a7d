#include "support/stand_in_starship.hpp"

#include <cstdlib>

#include "platform/path.hpp"
#include "support/helper_program.hpp"
#include "support/process_watch.hpp"
#include "support/scoped_env.hpp"

namespace vexel::test {
namespace {

std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> lines;
  for (std::size_t start = 0, end; (end = text.find('\n', start)) != std::string::npos; start = end + 1)
    lines.push_back(text.substr(start, end - start));
  return lines;
}

}  // namespace

#ifdef _WIN32
// Windows runs no script as a program: a copy of the test helper plays starship.
StandInStarship::StandInStarship() {
  std::filesystem::create_directories(m_dir.path() / "bin");
  std::filesystem::create_directories(m_dir.path() / "record");
  std::filesystem::copy_file(test_helper(), m_dir.path() / "bin" / "starship.exe");
  set_output("");
  set_status(0);
}
#else
StandInStarship::StandInStarship() {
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
  std::filesystem::permissions(m_dir.write("bin/starship", script), std::filesystem::perms::owner_all);
  set_output("");
  set_status(0);
}
#endif

std::string StandInStarship::path_with_starship() const {
#ifdef _WIN32
  constexpr char k_separator = ';';
#else
  constexpr char k_separator = ':';
#endif
  return platform::path_to_utf8(m_dir.path() / "bin") + k_separator + get_env("PATH").value_or("/usr/bin:/bin");
}

void StandInStarship::set_output(std::string_view bytes) const { m_dir.write("record/output", bytes); }

void StandInStarship::set_output_for(std::string_view second_arg, std::string_view bytes) const {
  m_dir.write("record/output." + std::string(second_arg), bytes);
}

void StandInStarship::set_behaviour_for(std::string_view second_arg, Behaviour behaviour) const {
  static constexpr const char* k_names[] = {"normal", "stop", "sleep", "background", "endless", "flood"};
  m_dir.write("record/behaviour." + std::string(second_arg), k_names[static_cast<int>(behaviour)]);
}

std::vector<long> StandInStarship::pids() const { return pids_in(record("pids")); }

long StandInStarship::parent() const {
  auto pids = pids_in(record("parent"));
  return pids.empty() ? 0 : pids[0];
}

void StandInStarship::set_status(int status) const { m_dir.write("record/status", std::to_string(status)); }

int StandInStarship::runs() const { return static_cast<int>(lines_of(read_text(record("runs"))).size()); }

std::vector<std::string> StandInStarship::argv() const { return lines_of(read_text(record("argv"))); }

std::string StandInStarship::cwd() const {
  std::string text = read_text(record("cwd"));
  if (!text.empty()) text.pop_back();
  return text;
}

std::map<std::string, std::string> StandInStarship::env() const {
  std::map<std::string, std::string> vars;
  for (const std::string& line : lines_of(read_text(record("env")))) {
    std::size_t eq = line.find('=');
    if (eq != std::string::npos) vars.emplace(line.substr(0, eq), line.substr(eq + 1));
  }
  return vars;
}

std::optional<std::string> StandInStarship::config() const {
  if (!std::filesystem::exists(record("config"))) return std::nullopt;
  return read_text(record("config"));
}

}  // namespace vexel::test
