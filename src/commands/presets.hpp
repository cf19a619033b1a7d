#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

/// The built-in configuration presets: the files of examples/, embedded at
/// build time, which `vexel preset` prints and `vexel init` starts from.
namespace vexel {

struct Preset {
  std::string_view name;
  std::string_view description;  ///< one line
  std::string_view text;         ///< the whole file, a vexel.toml with a [vexel] table
};

/// The preset `vexel init` writes when none is named. A character array: a
/// string_view constant would add a relocation to every start.
inline constexpr char k_default_preset[] = "everyday";

/// Every preset, in the order `vexel preset --list` shows them.
std::vector<Preset> presets();

/// The preset called `name`, or nothing.
std::optional<Preset> find_preset(std::string_view name);

/// The preset names, comma-separated, for help and error texts.
std::string preset_names();

/// What `vexel preset` was asked to do.
struct PresetRequest {
  bool list = false;
  std::string name{};  ///< a known preset when `list` is false
  std::optional<std::filesystem::path> output{};
  bool force = false;
};

/// What `vexel preset` prints on standard output, and its exit status.
struct PresetResult {
  int status = 0;
  std::string out;
};

/// `vexel preset`: lists the presets (one line each, name and description),
/// prints one, or writes it to `output` and reports that in one line. An
/// existing `output` is replaced only with `force`; a refusal or a failed
/// write is reported in one line with status 1.
PresetResult run_preset(const PresetRequest& request);

}  // namespace vexel
