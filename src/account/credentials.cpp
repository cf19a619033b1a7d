#include "account/credentials.hpp"

#include <nlohmann/json.hpp>

#include "config/config.hpp"
#include "config/home_dir.hpp"
#include "platform/file.hpp"
#include "platform/path.hpp"
#include "text/unicode.hpp"

namespace vexel {
namespace {

// The file holds a token and a little metadata, a few hundred bytes.
constexpr std::size_t k_max_credentials_bytes = 64 << 10;

}  // namespace

tl::expected<std::string, std::string> read_access_token() {
  auto home = resolve_home_dir();
  if (!home)
    return tl::unexpected(std::string("Cannot locate home directory — set CLAUDE_HOME to your .claude folder parent"));

  std::filesystem::path path = *home / ".claude" / ".credentials.json";
  auto content = platform::read_file(path, k_max_credentials_bytes);
  // A FIFO, a device or a huge file in its place reads as no file at all.
  if (!content || !is_valid_utf8(*content)) {
    return tl::unexpected("Claude Code credentials not found at " + platform::path_to_utf8(path) +
                          " — authenticate in Claude Code first");
  }

  const std::string malformed =
      "Claude Code credentials found but access token could not be parsed — credential may be malformed";
  std::string_view text = trim_unicode_whitespace(*content);
  // The JSON reader would skip a byte-order mark; a strict reader does not.
  if (text.starts_with("\xEF\xBB\xBF")) return tl::unexpected(malformed);
  auto document = nlohmann::json::parse(text.begin(), text.end(), nullptr, /*allow_exceptions=*/false);
  if (document.is_discarded() || !document.is_object()) return tl::unexpected(malformed);
  auto oauth = document.find("claudeAiOauth");
  if (oauth == document.end() || !oauth->is_object()) return tl::unexpected(malformed);
  auto token = oauth->find("accessToken");
  if (token == oauth->end() || !token->is_string() || token->get_ref<const std::string&>().empty())
    return tl::unexpected(malformed);
  return token->get<std::string>();
}

}  // namespace vexel
