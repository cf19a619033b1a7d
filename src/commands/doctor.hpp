#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "commands/report_line.hpp"

/// `vexel doctor`: why the status line does not show.
namespace vexel {

/// Which first word of a statusLine command starts Node, which costs every
/// refresh far more than the status line itself.
bool starts_node(std::string_view program);

/// The program a statusLine command starts: its first word, with the single
/// or double quotes a shell would take away taken away (the `'\''` of a
/// quote inside single quotes included). Nothing for an empty command.
std::optional<std::string> command_program(std::string_view command);

/// What `vexel doctor` looks at.
struct DoctorRequest {
  /// The configuration file `--config` names, when given.
  std::optional<std::filesystem::path> config_path;
  /// The folder a render would start from.
  std::optional<std::string> current_dir;
  /// `--network`: also ask the account service for the usage, once.
  bool network = false;
};

/// Checks, one report line each with a mark (✓ passed, ! a warning, ✗
/// failed) and, after a failure or warning, a line with its fix: Claude
/// Code's settings.json and its statusLine, the program that runs and its
/// version; the configuration a render from the request's folder would use,
/// whether it loads and shows a line, starship for its passthrough tokens;
/// the credentials its account and usage modules read (never a byte of the
/// token) and how the answers their sessions share stand (fresh, stale,
/// cooling down after a failure). Changes nothing, and uses the network only
/// when the request says so. True when nothing failed.
bool run_doctor(const DoctorRequest& request, const ReportLine& report);

}  // namespace vexel
