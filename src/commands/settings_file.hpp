#pragma once

#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <tl/expected.hpp>

/// Claude Code's settings.json, as `vexel init` and `vexel uninstall` read and
/// rewrite it: one set of rules, so the two commands cannot drift apart.
namespace vexel {

/// The settings object; its members keep the order they have in the file.
using Settings = nlohmann::ordered_json;

/// Where Claude Code keeps the user's settings, below the home directory.
std::filesystem::path settings_path(const std::filesystem::path& home);

/// settings.json as read: its text, and the object it holds.
struct SettingsFile {
  std::string text;
  Settings value;
};

/// The settings in `path`, or the line that reports why not:
/// "Could not read {path}: {error}" (unreadable, not UTF-8, too large, nested
/// deeper than any settings are, which a rewrite could not lay out safely) or
/// "Could not parse {path}: {error}" (not JSON, a byte-order mark, or a
/// top-level value that is not an object), with the reader's own error text.
tl::expected<SettingsFile, std::string> read_settings(const std::filesystem::path& path);

/// The most bytes a rewrite of settings of `read_bytes` bytes may write: a
/// small multiple of them, and never more than vexel would read back.
std::size_t max_rewritten_bytes(std::size_t read_bytes);

/// Replaces the content of `path` with `text`, as one step that a full disk
/// or a kill cannot leave half done. A settings.json that is a link keeps
/// being one (its target gets the new content); a replaced file keeps its
/// permissions. The line that reports a failure: "Could not write {path}: {error}".
tl::expected<void, std::string> write_settings(const std::filesystem::path& path, std::string_view text);

}  // namespace vexel
