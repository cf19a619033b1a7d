#include "support/stand_in_starship.hpp"

#include <cstdlib>

#include "support/process_watch.hpp"

namespace vexel::test {
namespace {

// Only lines ended by '\n' count and the newline is dropped; text after the last newline is left
// out, so "a\nb" gives just "a".
std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> lines;
  for (std::size_t start = 0, end; (end = text.find('\n', start)) != std::string::npos; start = end + 1)
    lines.push_back(text.substr(start, end - start));
  return lines;
}

}  // namespace

void StandInStarship::set_output(std::string_view bytes) const { m_dir.write("record/output", bytes); }

void StandInStarship::set_output_for(std::string_view second_arg, std::string_view bytes) const {
  m_dir.write("record/output." + std::string(second_arg), bytes);
}

void StandInStarship::set_behaviour_for(std::string_view second_arg, Behaviour behaviour) const {
  static constexpr const char* k_names[] = {"normal", "stop", "sleep", "background", "endless", "flood"};
  // The name is taken at the Behaviour's index, so k_names must keep the enum's order:
  // Behaviour::flood gives "flood".
  m_dir.write("record/behaviour." + std::string(second_arg), k_names[static_cast<int>(behaviour)]);
}

std::vector<long> StandInStarship::pids() const { return pids_in(record("pids")); }

long StandInStarship::parent() const {
  auto pids = pids_in(record("parent"));
  // Only the first recorded id counts; an empty or missing file gives 0.
  return pids.empty() ? 0 : pids[0];
}

void StandInStarship::set_status(int status) const { m_dir.write("record/status", std::to_string(status)); }

// Each run appends one line "run", so the line count is the run count.
int StandInStarship::runs() const { return static_cast<int>(lines_of(read_text(record("runs"))).size()); }

std::vector<std::string> StandInStarship::argv() const { return lines_of(read_text(record("argv"))); }

std::string StandInStarship::cwd() const {
  std::string text = read_text(record("cwd"));
  // Drops the newline that ends the recorded folder.
  if (!text.empty()) text.pop_back();
  return text;
}

std::map<std::string, std::string> StandInStarship::env() const {
  std::map<std::string, std::string> vars;
  for (const std::string& line : lines_of(read_text(record("env")))) {
    std::size_t eq = line.find('=');
    // Splits at the first '=' so a value may itself hold '='; lines without one, such as the rest
    // of a value spanning lines, are skipped, and emplace keeps the first of duplicate names.
    if (eq != std::string::npos) vars.emplace(line.substr(0, eq), line.substr(eq + 1));
  }
  return vars;
}

std::optional<std::string> StandInStarship::config() const {
  // Each run removes record/config and writes it only when STARSHIP_CONFIG was set, so a missing
  // file means the variable was unset.
  if (!std::filesystem::exists(record("config"))) return std::nullopt;
  return read_text(record("config"));
}

}  // namespace vexel::test
