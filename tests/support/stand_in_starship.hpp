#pragma once

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "support/temp_dir.hpp"

namespace vexel::test {

/// A stand-in `starship` program in a folder of its own. Every run records its
/// arguments, working directory, environment and the file named by
/// STARSHIP_CONFIG, then prints the configured output and exits with the
/// configured status.
class StandInStarship {
 public:
  StandInStarship();

  /// PATH with the stand-in's folder first.
  std::string path_with_starship() const;

  /// What every run prints, byte for byte.
  void set_output(std::string_view bytes) const;
  /// What a run whose second argument is `second_arg` prints instead (a module
  /// name, or "--status" for the prompt).
  void set_output_for(std::string_view second_arg, std::string_view bytes) const;
  void set_status(int status) const;

  /// How many times it ran.
  int runs() const;

  // What the last run saw.
  std::vector<std::string> argv() const;
  std::string cwd() const;
  std::map<std::string, std::string> env() const;
  /// The content of the file named by STARSHIP_CONFIG; nothing when the variable was unset.
  std::optional<std::string> config() const;

 private:
  TempDir m_dir;
  std::filesystem::path record(std::string_view name) const { return m_dir.path() / "record" / name; }
};

}  // namespace vexel::test
