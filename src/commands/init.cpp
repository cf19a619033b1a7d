#include "commands/init.hpp"

#include <system_error>

#include "commands/npm_install.hpp"
#include "commands/presets.hpp"
#include "commands/settings_edit.hpp"
#include "commands/settings_file.hpp"
#include "config/config.hpp"
#include "config/discovery.hpp"
#include "config/home_dir.hpp"
#include "config/loader.hpp"
#include "platform/executable.hpp"
#include "platform/file.hpp"
#include "platform/path.hpp"

namespace vexel {
namespace {

namespace fs = std::filesystem;

// The most of an unfamiliar statusLine value the report shows.
constexpr std::size_t k_max_shown_bytes = 120;

// `text`, cut to at most k_max_shown_bytes on a character boundary.
std::string shortened(std::string text) {
  if (text.size() <= k_max_shown_bytes) return text;
  std::size_t cut = k_max_shown_bytes;
  while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) --cut;
  return text.substr(0, cut) + "…";
}

// JSON text, so control characters from the file never reach the terminal raw;
// other characters are shown as they are, not as \u escapes.
std::string as_json(const Settings& value) {
  constexpr bool k_ensure_ascii = false;
  return value.dump(-1, ' ', k_ensure_ascii, Settings::error_handler_t::replace);
}

// What an existing statusLine does, for the report: `runs "…"` or `is …`.
std::string described(const Settings& status_line) {
  if (status_line.is_object()) {
    auto command = status_line.find("command");
    if (command != status_line.end() && command->is_string()) return "runs " + shortened(as_json(*command));
  }
  return "is " + shortened(as_json(status_line));
}

// Whether the path text `path` names `executable`: its very text, or an
// absolute path to the same file (a link to it, say).
bool names_executable(std::string_view path, const fs::path& executable) {
  if (path == platform::path_to_utf8(executable)) return true;
  const fs::path candidate = platform::path_from_utf8(path);
  std::error_code error;
  return candidate.is_absolute() && fs::equivalent(candidate, executable, error);
}

// What an existing statusLine command does with `executable`.
enum class Wiring {
  runs_it,      ///< the shell's one word names it, however quoted
  splits_path,  ///< its path unquoted, which the shell splits (at a blank, say): it runs nothing that works
  other,
};

Wiring wiring_of(const Settings& status_line, const fs::path& executable) {
  if (!status_line.is_object()) return Wiring::other;
  auto type = status_line.find("type");
  auto command = status_line.find("command");
  if (type == status_line.end() || *type != "command" || command == status_line.end() || !command->is_string())
    return Wiring::other;
  const std::string& text = command->get_ref<const std::string&>();
  auto words = platform::shell_words(text);
  if (words && words->size() == 1 && names_executable(words->front(), executable)) return Wiring::runs_it;
  if (names_executable(text, executable)) return Wiring::splits_path;
  return Wiring::other;
}

// Sets settings.json's statusLine to run `executable`; true when it does at the end.
bool wire_settings(const fs::path& home, const fs::path& executable, bool force, const ReportLine& report) {
  const fs::path path = settings_path(home);
  const std::string shown = platform::path_to_utf8(path);
  const std::string command = platform::shell_command(executable);
  // What an earlier run killed half-way through its rewrite left behind.
  platform::remove_stale_temporaries(path);

  if (!platform::file_info(path)) {
    if (auto made = platform::create_folders(path.parent_path()); !made) {
      report("Could not create " + platform::path_to_utf8(path.parent_path()) + ": " + made.error());
      return false;
    }
    auto created = with_status_line("{}\n", command, max_rewritten_bytes(0));
    if (!created) {
      report("Could not serialize " + shown + ": " + created.error());
      return false;
    }
    if (auto written = write_settings(path, *created); !written) {
      report(written.error());
      return false;
    }
    report("Created " + shown + " with \"statusLine\" running " + command);
    return true;
  }

  auto settings = read_settings(path);
  if (!settings) {
    report(settings.error());
    return false;
  }
  auto existing = settings->value.find("statusLine");
  std::string replaced;
  if (existing != settings->value.end()) {
    const Wiring wiring = wiring_of(*existing, executable);
    if (wiring == Wiring::runs_it) {
      report("\"statusLine\" in " + shown + " already runs this vexel (" + platform::path_to_utf8(executable) +
             ") — nothing to change.");
      return true;
    }
    if (!force && wiring != Wiring::splits_path) {
      report("\"statusLine\" in " + shown + " " + described(*existing) +
             " — left as it is; vexel init --force replaces it.");
      return false;
    }
    replaced = described(*existing);
    // Meant for this vexel but broken: mended as --force would, and said so.
    if (wiring == Wiring::splits_path) replaced += ", a path the shell does not read as one word unless quoted";
  }
  // Only the statusLine member changes: the user's layout, key order and
  // number texts stay byte for byte. A new member goes last, so that
  // `vexel uninstall` gives back the members in their order.
  auto text = with_status_line(settings->text, command, max_rewritten_bytes(settings->text.size()));
  if (!text) {
    report("Could not serialize " + shown + ": " + text.error());
    return false;
  }
  if (auto written = write_settings(path, *text); !written) {
    report(written.error());
    return false;
  }
  if (replaced.empty()) {
    report("Added \"statusLine\" to " + shown + ", running " + command);
  } else {
    report("Replaced \"statusLine\" in " + shown + ", which " + replaced + "; it now runs " + command);
  }
  return true;
}

// The program settings.json is to run: the running executable, or for one
// that came with npm its per-user copy, made or refreshed first. Nothing when
// there is none, which has been reported.
std::optional<fs::path> program_to_wire(const fs::path& executable, const fs::path& home, const ReportLine& report) {
  if (!is_npm_package_executable(executable)) return executable;
  auto copy = platform::user_program_path(home);
  if (!copy) {
    report("Nowhere to copy vexel to from its npm package: " + copy.error() + " — settings.json left as it is.");
    return std::nullopt;
  }
  return refresh_user_copy(executable, *copy, report);
}

// Writes the preset to home/.config/vexel.toml unless a configuration that
// shows a status line would be found from `current_dir`. Never overwrites.
void write_starter_config(const fs::path& home, std::string_view preset_name,
                          const std::optional<fs::path>& current_dir, const ReportLine& report) {
  const fs::path target = home / ".config" / "vexel.toml";
  std::optional<std::string> search_from;
  if (current_dir) search_from = platform::path_to_utf8(*current_dir);
  const DiscoveredConfig found = discover_config(std::nullopt, search_from);

  // A file that does not load is the user's to mend, not to shadow.
  std::optional<fs::path> found_empty;
  if (found.source.path) {
    const fs::path& path = *found.source.path;
    auto loaded = load_config_file(path);
    if (!loaded) {
      report("Configuration found at " + platform::path_to_utf8(path) + ", which does not load: " + loaded.error() +
             " — left as it is.");
      return;
    }
    if (loaded->lines || loaded->format) {
      report("Configuration found at " + platform::path_to_utf8(path) + " — left as it is.");
      return;
    }
    // Most often starship's own starship.toml, without a [vexel] table.
    found_empty = path;
  }
  if (platform::file_info(target)) {
    report("Configuration found at " + platform::path_to_utf8(target) + " — left as it is.");
    return;
  }

  std::optional<Preset> preset = find_preset(preset_name);
  if (!preset) {
    report("Unknown preset " + std::string(preset_name) + "; the presets are " + preset_names() + ".");
    return;
  }
  if (auto made = platform::create_folders(target.parent_path()); !made) {
    report("Could not create " + platform::path_to_utf8(target.parent_path()) + ": " + made.error());
    return;
  }
  // Created exclusively: a file that appeared since the check above is kept.
  if (auto written = platform::create_new_file(target, preset->text); !written) {
    report("Could not write " + platform::path_to_utf8(target) + ": " + written.error());
    return;
  }
  std::string line = "Wrote the " + std::string(preset->name) + " preset to " + platform::path_to_utf8(target);
  // The home folder's vexel.toml comes before its starship.toml, but after
  // every file in the session's folder and its parents.
  if (found_empty && *found_empty != home / ".config" / "starship.toml")
    line += "; in this folder " + platform::path_to_utf8(*found_empty) + " comes first and shows nothing";
  report(line);
}

}  // namespace

bool run_init(const InitOptions& options, const ReportLine& shown_report) {
  const ReportLine report = visible_lines(shown_report);
  std::optional<fs::path> home = resolve_home_dir();
  if (!home) {
    report("Cannot determine home directory — set CLAUDE_HOME. Aborting init.");
    return false;
  }
  bool wired = false;
  if (options.executable) {
    if (std::optional<fs::path> program = program_to_wire(*options.executable, *home, report))
      wired = wire_settings(*home, *program, options.force, report);
  } else {
    report("Could not determine the path of the running executable: " + options.executable.error() +
           " — settings.json left as it is.");
  }
  write_starter_config(*home, options.preset, options.current_dir, report);
  return wired;
}

bool run_init(std::optional<std::string_view> preset, bool force, const ReportLine& report) {
  std::error_code error;
  fs::path current_dir = fs::current_path(error);
  return run_init({platform::current_executable(), preset.value_or(k_default_preset), force,
                   error ? std::nullopt : std::optional<fs::path>(current_dir)},
                  report);
}

}  // namespace vexel
