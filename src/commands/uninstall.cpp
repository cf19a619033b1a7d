#include "commands/uninstall.hpp"

#include <algorithm>
#include <filesystem>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

#include "commands/settings_edit.hpp"
#include "commands/settings_file.hpp"
#include "config/config.hpp"
#include "config/home_dir.hpp"
#include "log.hpp"
#include "platform/env.hpp"
#include "platform/executable.hpp"
#include "platform/file.hpp"
#include "platform/path.hpp"

namespace vexel {
namespace {

namespace fs = std::filesystem;

constexpr std::string_view k_target = "vexel::uninstall";

// Every place an installation may have put the executable, in the order they are tried.
std::vector<fs::path> executable_candidates(const fs::path& home) {
  std::vector<fs::path> candidates;
  const std::string file_name = platform::executable_file_name("vexel");
  std::optional<std::string> local_app_data = platform::env_var("LOCALAPPDATA");
  // An empty value would turn the candidate into a path relative to wherever
  // the command happens to run.
  if (local_app_data && !local_app_data->empty()) {
    candidates.push_back(platform::path_from_utf8(*local_app_data) / "Programs" / "vexel" / file_name);
  } else {
    log::warn(k_target, "LOCALAPPDATA env var not set; skipping %LOCALAPPDATA%\\Programs\\vexel\\vexel.exe candidate");
  }
  // Where `cmake --install build --prefix ~/.local` puts it, written as the
  // installer's own relative path, then the same folder in the platform's form.
  candidates.push_back(home / (".local/bin/" + file_name));
  candidates.push_back(home / ".local" / "bin" / file_name);
  return candidates;
}

void remove_executables(const fs::path& home, const ReportLine& report) {
  std::vector<fs::path::string_type> tried;
  for (const fs::path& candidate : executable_candidates(home)) {
    // On POSIX the two ~/.local/bin forms are the same text: reporting the
    // file twice ("Removed", then "not found") would only confuse. Paths are
    // compared as written, so forms that differ in their separators both run.
    if (std::find(tried.begin(), tried.end(), candidate.native()) != tried.end()) continue;
    tried.push_back(candidate.native());

    const std::string shown = platform::path_to_utf8(candidate);
    if (!platform::file_info(candidate)) {
      report("Binary not found at " + shown + " — skipping.");
      continue;
    }
    // A link is unlinked, never its target. The program being removed is
    // usually the one running this command.
    if (auto removed = platform::remove_program(candidate); removed) {
      report("Removed: " + shown);
    } else {
      report("Could not remove " + shown + ": " + removed.error());
    }
  }
}

void remove_status_line(const fs::path& home, const ReportLine& report) {
  const fs::path path = settings_path(home);
  const std::string shown = platform::path_to_utf8(path);
  if (!platform::file_info(path)) {
    report("settings.json not found at " + shown + " — skipping.");
    return;
  }
  auto settings = read_settings(path);
  if (!settings) {
    report(settings.error());
    return;
  }
  // Without the member there is nothing to change, and rewriting would only
  // lose the user's own layout.
  if (!settings->value.contains("statusLine")) {
    report("\"statusLine\" not found in " + shown + " — skipping.");
    return;
  }
  // What an earlier run killed half-way through its rewrite left behind.
  platform::remove_stale_temporaries(path);
  // Numbers and strings keep their text: a wide integer read into a number
  // and printed again would come back as a float.
  auto text = without_status_line(settings->text, max_rewritten_bytes(settings->text.size()));
  if (!text) {
    report("Could not serialize " + shown + ": " + text.error());
    return;
  }
  if (auto written = write_settings(path, *text); !written) {
    report(written.error());
    return;
  }
  report("Removed \"statusLine\" from " + shown);
}

// Deletes `project`/vexel when it is a folder. Nothing outside the projects
// folder may be deleted, so a project entry that is a link (on Windows a
// junction too) is passed over: its "vexel" would lie wherever the link
// points. A "vexel" that is itself a link to a folder is removed as a link,
// and the walk never follows one inside the tree.
bool remove_cache_folder(const fs::path& project) {
  if (!platform::is_plain_folder(project)) return false;
  const fs::path cache = project / "vexel";
  std::error_code error;
  if (!fs::is_directory(fs::status(cache, error))) return false;
  return platform::remove_tree(cache).has_value();
}

void remove_cache_folders(const fs::path& home, const ReportLine& report) {
  const fs::path projects = home / ".claude/projects";
  if (!platform::file_info(projects)) {
    report("No .claude/projects directory found — skipping cache cleanup.");
    return;
  }
  std::error_code error;
  fs::directory_iterator entry(projects, error);
  if (error) {
    report("Could not read .claude/projects directory — skipping cache cleanup.");
    return;
  }
  std::size_t removed = 0;
  // A listing error turns the iterator into the end iterator: the walk stops.
  for (const fs::directory_iterator end; entry != end; entry.increment(error)) {
    if (remove_cache_folder(entry->path())) ++removed;
  }
  if (removed == 0) {
    report("No vexel cache directories found — skipping.");
  } else {
    report("Removed " + std::to_string(removed) + " vexel cache director" + (removed == 1 ? "y." : "ies."));
  }
}

// vexel's own cache folder, where every session of an account shares its
// answers. Reported only when there is one: an installation that never
// fetched anything made none.
void remove_shared_cache_folder(const ReportLine& report) {
  std::optional<fs::path> folder = platform::vexel_cache_folder();
  if (!folder || !platform::file_info(*folder)) return;
  const std::string shown = platform::path_to_utf8(*folder);
  if (auto removed = platform::remove_tree(*folder); removed) {
    report("Removed the shared vexel cache directory " + shown + ".");
  } else {
    report("Could not remove " + shown + ": " + removed.error());
  }
}

}  // namespace

void run_uninstall(const ReportLine& shown_report) {
  const ReportLine report = visible_lines(shown_report);
  std::optional<fs::path> home = resolve_home_dir();
  if (!home) {
    report("Cannot determine home directory — set CLAUDE_HOME. Aborting uninstall.");
    return;
  }
  remove_executables(*home, report);
  remove_status_line(*home, report);
  remove_cache_folders(*home, report);
  remove_shared_cache_folder(report);
}

}  // namespace vexel
