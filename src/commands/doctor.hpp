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

/// Checks, one report line each with a mark (✓ passed, ! a warning, ✗
/// failed) and, after a failure or warning, a line with its fix: Claude
/// Code's settings.json and its statusLine, the program that runs and its
/// version; the configuration a render from `current_dir` would use (the
/// file `config_path` when given, as `--config` names it), whether
/// it loads and shows a line, starship for its passthrough tokens; the
/// credentials its account and usage modules read (never a byte of the
/// token). Changes nothing and uses no network. True when nothing failed.
bool run_doctor(const std::optional<std::filesystem::path>& config_path, const std::optional<std::string>& current_dir,
                const ReportLine& report);

}  // namespace vexel
