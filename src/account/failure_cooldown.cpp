/*
 * Keeps one endpoint's failure cooldown as a marker file holding the epoch second it ends. start
 * writes that second, and ends_at reports it only while it still lies after now. Without a cache
 * location nothing is written and no cooldown is reported.
 */
#include "account/failure_cooldown.hpp"

#include <charconv>
#include <optional>
#include <system_error>

#include "platform/file.hpp"
#include "session/transcript_cache.hpp"
#include "text/unicode.hpp"

namespace vexel {
namespace {

// An unsigned decimal integer, an optional "+" allowed.
std::optional<std::uint64_t> parse_unsigned(std::string_view text) {
  // A single leading "+" is dropped. After that, any text that does not begin with a digit is
  // refused.
  if (text.starts_with('+')) text.remove_prefix(1);
  if (text.empty() || !(text.front() >= '0' && text.front() <= '9')) return std::nullopt;
  std::uint64_t value = 0;
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

}  // namespace

FailureCooldown::FailureCooldown(const std::string& transcript_path, std::string_view marker_suffix)
    : m_marker(transcript_cache_file(transcript_path, marker_suffix)) {}

void FailureCooldown::start(std::uint64_t now, std::uint64_t length) const {
  if (!m_marker) return;
  write_cache_file(*m_marker, std::to_string(cache_expiry(now, length)));
}

std::optional<std::uint64_t> FailureCooldown::ends_at(std::uint64_t now) const {
  if (!m_marker) return std::nullopt;
  auto text = platform::read_file(*m_marker, k_max_cache_bytes);
  if (!text || !is_valid_utf8(*text)) return std::nullopt;
  auto until = parse_unsigned(trim_unicode_whitespace(*text));
  // A marker of 130 read at now 129 gives 130. Read at now 130 or later, the cooldown is over and
  // nothing is returned.
  if (!until || now >= *until) return std::nullopt;
  return until;
}

}  // namespace vexel
