/*
 * Detects a vexel started from its npm package folder and keeps a per-user copy of it current.
 * is_npm_package_executable reads the package.json beside the program. refresh_user_copy first
 * compares bytes; when they differ it runs the existing copy with --version through
 * reported_version, which parses the answer with version_in. It replaces the copy only when
 * is_older_version finds that copy older than k_version. Each outcome is reported in one line, and
 * failures end by saying settings.json was left alone.
 */
#include "commands/npm_install.hpp"

#include <chrono>
#include <string>

#include "npm_package.hpp"
#include "platform/file.hpp"
#include "platform/path.hpp"
#include "platform/process.hpp"
#include "text/strict_json.hpp"
#include "version.hpp"

namespace vexel {
namespace {

namespace fs = std::filesystem;

// A package.json is a few hundred bytes; a release vexel is a few megabytes,
// a debugging build with sanitizers about a hundred.
constexpr std::size_t k_max_manifest_bytes = 64 << 10;
constexpr std::size_t k_max_program_bytes = 256 << 20;
// What ends a report line that leaves the settings alone.
constexpr std::string_view k_settings_kept = " — settings.json left as it is.";

// A dotted number without leading zeros in its parts ("007" is "7").
std::string_view without_leading_zeros(std::string_view number) {
  while (number.size() > 1 && number.front() == '0') number.remove_prefix(1);
  // A part of only zeros keeps one "0", so "000" and "0" compare equal.
  return number;
}

}  // namespace

bool is_npm_package_executable(const fs::path& executable) {
  // Any failure to read the manifest counts as not coming from the npm package.
  auto text = platform::read_file(executable.parent_path() / "package.json", k_max_manifest_bytes);
  if (!text) return false;
  auto manifest = parse_strict_json(*text);
  if (!manifest || !manifest->is_object()) return false;
  auto name = manifest->find("name");
  return name != manifest->end() && name->is_string() && name->get<std::string>() == k_npm_platform_package;
}

std::optional<std::string_view> version_in(std::string_view output) {
  constexpr std::string_view k_prefix = "vexel ";
  if (!output.starts_with(k_prefix)) return std::nullopt;
  output.remove_prefix(k_prefix.size());
  // Exactly one final line end, LF or CRLF, is required; output without one is refused.
  if (output.ends_with("\r\n")) {
    output.remove_suffix(2);
  } else if (output.ends_with('\n')) {
    output.remove_suffix(1);
  } else {
    return std::nullopt;
  }
  // Digits in parts of at least one, joined by single dots.
  bool part_started = false;
  for (char c : output) {
    if (c >= '0' && c <= '9') {
      part_started = true;
    } else if (c == '.' && part_started) {
      part_started = false;
    } else {
      return std::nullopt;
    }
  }
  if (!part_started) return std::nullopt;
  return output;
}

std::optional<std::string> reported_version(const fs::path& program) {
  // `--version` answers at once; a first run may wait for a virus scanner.
  constexpr std::chrono::milliseconds k_deadline{10'000};
  auto ran = platform::run_process({.program = platform::path_to_utf8(program),
                                    .args = {"--version"},
                                    .deadline = k_deadline,
                                    .max_output_bytes = 256});
  // A run that does not start or does not succeed counts as not a vexel.
  if (!ran || !ran->succeeded()) return std::nullopt;
  std::optional<std::string_view> version = version_in(ran->out);
  if (!version) return std::nullopt;
  // Copied because version_in returns a view into the process output, which ends with this call.
  return std::string(*version);
}

bool is_older_version(std::string_view a, std::string_view b) {
  // An exhausted side keeps yielding "0", so "1.2" and "1.2.0" compare equal and the result is
  // false.
  while (!a.empty() || !b.empty()) {
    auto next_part = [](std::string_view& version) {
      std::size_t dot = version.find('.');
      std::string_view part = version.substr(0, dot);
      version.remove_prefix(dot == std::string_view::npos ? version.size() : dot + 1);
      return without_leading_zeros(part.empty() ? "0" : part);
    };
    std::string_view part_a = next_part(a);
    std::string_view part_b = next_part(b);
    // Compared as text, so that no number is too large: a longer one is larger.
    if (part_a.size() != part_b.size()) return part_a.size() < part_b.size();
    if (part_a != part_b) return part_a < part_b;
  }
  return false;
}

std::optional<fs::path> refresh_user_copy(const fs::path& executable, const fs::path& copy, const ReportLine& report) {
  const std::string shown = platform::path_to_utf8(copy);
  auto program = platform::read_file(executable, k_max_program_bytes);
  if (!program) {
    report("Could not read " + platform::path_to_utf8(executable) + ": " + program.error() +
           std::string(k_settings_kept));
    return std::nullopt;
  }

  std::string replaced_version;
  if (platform::file_info(copy)) {
    auto existing = platform::read_file(copy, k_max_program_bytes);
    // Identical bytes need no version run; a copy that cannot be read falls through to the version
    // check.
    if (existing && *existing == *program) {
      report(shown + " is this vexel " + std::string(k_version) + " already — nothing to copy.");
      return copy;
    }
    // Only a file that answers --version as a vexel may be overwritten; anything else stops the
    // wiring too.
    std::optional<std::string> version = reported_version(copy);
    if (!version) {
      report(shown +
             " is not a vexel program — left as it is, and settings.json too; move it away and run vexel "
             "init again.");
      return std::nullopt;
    }
    // Not older means the same or newer, and the reverse comparison tells the two apart for the
    // report; either way the copy is kept and returned for wiring.
    if (!is_older_version(*version, k_version)) {
      const bool same = !is_older_version(k_version, *version);
      report(shown + " holds vexel " + *version +
             (same ? ", this version" : ", newer than this " + std::string(k_version)) + " — kept.");
      return copy;
    }
    // version_in never yields an empty version, so a non-empty replaced_version marks the replace
    // case in the final report.
    replaced_version = std::move(*version);
  }

  if (auto made = platform::create_folders(copy.parent_path()); !made) {
    report("Could not create " + platform::path_to_utf8(copy.parent_path()) + ": " + made.error() +
           std::string(k_settings_kept));
    return std::nullopt;
  }
  if (auto installed = platform::install_program(copy, *program); !installed) {
    report("Could not copy vexel to " + shown + ": " + installed.error() + std::string(k_settings_kept));
    return std::nullopt;
  }
  if (replaced_version.empty()) {
    report("Copied vexel " + std::string(k_version) + " to " + shown);
  } else {
    report("Replaced vexel " + replaced_version + " at " + shown + " with vexel " + std::string(k_version));
  }
  return copy;
}

}  // namespace vexel
