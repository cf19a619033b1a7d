#include "commands/settings_file.hpp"

#include <algorithm>
#include <string_view>
#include <utility>

#include "platform/file.hpp"
#include "platform/path.hpp"
#include "text/json_layout.hpp"
#include "text/unicode.hpp"

namespace vexel {
namespace {

// Claude Code's settings run to a few kilobytes, long permission lists included.
constexpr std::size_t k_max_settings_bytes = 4 << 20;
constexpr std::size_t k_max_settings_depth = 512;

tl::expected<Settings, std::string> parse_settings(const std::string& text) {
  // The reader would skip a byte-order mark silently; it is neither white space nor JSON.
  if (text.starts_with("\xEF\xBB\xBF"))
    return tl::unexpected(std::string("unexpected byte order mark at line 1, column 1"));
  Settings settings;
  try {
    settings = Settings::parse(text);
  } catch (const Settings::exception& error) {
    // The library's text reads "[json.exception.parse_error.101] parse error at line 1, column 2: ...".
    std::string_view what = error.what();
    if (auto bracket = what.find("] "); bracket != std::string_view::npos) what.remove_prefix(bracket + 2);
    return tl::unexpected(std::string(what));
  }
  if (!settings.is_object())
    return tl::unexpected("invalid type: " + std::string(settings.type_name()) + ", expected an object");
  return settings;
}

}  // namespace

std::filesystem::path settings_path(const std::filesystem::path& home) { return home / ".claude/settings.json"; }

tl::expected<SettingsFile, std::string> read_settings(const std::filesystem::path& path) {
  const std::string shown = platform::path_to_utf8(path);
  auto text = platform::read_file(path, k_max_settings_bytes);
  if (text && !is_valid_utf8(*text)) text = tl::unexpected(std::string("stream did not contain valid UTF-8"));
  // Real settings nest a few levels; far deeper ones are hostile or broken,
  // and laying them out again would cost time and space with the square of
  // the depth.
  if (text && json_nested_deeper_than(*text, k_max_settings_depth))
    text = tl::unexpected("nested more than " + std::to_string(k_max_settings_depth) + " levels deep");
  if (!text) return tl::unexpected("Could not read " + shown + ": " + text.error());
  auto settings = parse_settings(*text);
  if (!settings) return tl::unexpected("Could not parse " + shown + ": " + settings.error());
  return SettingsFile{std::move(*text), std::move(*settings)};
}

std::size_t max_rewritten_bytes(std::size_t read_bytes) {
  return std::min(k_max_settings_bytes, 16 * read_bytes + (64 << 10));
}

tl::expected<void, std::string> write_settings(const std::filesystem::path& path, std::string_view text) {
  // A full disk or a kill half-way must not cost the user every other setting:
  // the file is replaced whole or not at all. A settings.json that is a link
  // into the user's dotfiles stays a link; its target gets the new content.
  if (auto written = platform::replace_file(path, text, platform::LinkAtPath::follow, platform::Durability::sync);
      !written)
    return tl::unexpected("Could not write " + platform::path_to_utf8(path) + ": " + written.error());
  return {};
}

}  // namespace vexel
