#pragma once

#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <tl/expected.hpp>

#include "version.hpp"

namespace vexel {

enum class CliCommand { doctor, explain, init, preset, timings, uninstall };

/// The parsed command line.
struct Cli {
  bool version = false;
  std::optional<std::filesystem::path> config;
  std::optional<CliCommand> command;
  /// `init --preset NAME` or `preset NAME`: always a known preset.
  std::optional<std::string> preset;
  /// `init --force`, `preset --force`.
  bool force = false;
  /// `preset --list`.
  bool list = false;
  /// `preset -o FILE`.
  std::optional<std::filesystem::path> output;
  /// `doctor --network`.
  bool network = false;
};

/// How the process ends without running: help (stdout, status 0) or a usage error (stderr, status 2).
struct CliExit {
  int status = 0;
  std::string out;
  std::string err;
};

/// Parses the arguments after the program name. `--config` and the flags are
/// accepted before or after the subcommand word; a subcommand's own options
/// only after it.
///
/// Hand-written rather than CLI11: CLI11's static initialisers and iostreams
/// cost about 0.7 ms per start, half the cost of starting a process at all,
/// and every status-line refresh would pay it.
tl::expected<Cli, CliExit> parse_cli(std::span<const std::string_view> args);

}  // namespace vexel
