#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <tl/expected.hpp>

#include "commands/report_line.hpp"

namespace vexel {

struct InitOptions {
  /// The program Claude Code is to run, or why it is not known.
  tl::expected<std::filesystem::path, std::string> executable;
  /// The preset a starter configuration is made from.
  std::string_view preset;
  /// Replace a `statusLine` that runs another command.
  bool force = false;
  /// Where the configuration search starts, as for a session in that folder.
  std::optional<std::filesystem::path> current_dir;
};

/// `vexel init`, the mirror of `vexel uninstall`: sets the `statusLine` member
/// of Claude Code's settings.json to run `executable` (creating the file and
/// its folder when missing, keeping every other member and its place), then
/// writes the preset to .config/vexel.toml under the home directory when no
/// configuration with a status line would be found from `current_dir`. Each
/// step is reported through `report` in one line. True when settings.json
/// runs `executable` at the end.
bool run_init(const InitOptions& options, const ReportLine& report);

/// `run_init` for the running executable and the working folder.
bool run_init(std::optional<std::string_view> preset, bool force, const ReportLine& report);

}  // namespace vexel
