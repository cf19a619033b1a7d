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
/// configured status, unless told to misbehave.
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

  /// What a run does besides printing its output (normal: nothing more).
  enum class Behaviour {
    normal,
    stop,        ///< prints, then stops itself (SIGSTOP), like a starship stuck on a slow repository
    sleep,       ///< prints, then waits for a child that sleeps a minute
    background,  ///< prints and exits, leaving a process that holds its output open for a minute
    endless,     ///< prints without end
    flood,       ///< prints 70,000 bytes, more than vexel reads, and exits
  };
  /// How a run whose second argument is `second_arg` behaves.
  void set_behaviour_for(std::string_view second_arg, Behaviour behaviour) const;
  /// The ids of every process the runs started: each run's own, and its sleepers.
  std::vector<long> pids() const;
  /// The id of the process that started the last run; 0 before any.
  long parent() const;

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
