#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

/// The pause after a failed fetch in which an endpoint is not asked again.
namespace vexel {

/// How long the account service is left alone after a failed fetch.
inline constexpr std::uint64_t k_fetch_cooldown_seconds = 30;

/// One endpoint's cooldown, kept as a marker file `{stem}{suffix}` beside the
/// transcript (see `transcript_cache_file`) that holds the decimal epoch second
/// at which the cooldown ends. It lives on disk because every refresh is a new
/// process: a hung service would otherwise cost each one the whole wait.
class FailureCooldown {
 public:
  FailureCooldown(const std::string& transcript_path, std::string_view marker_suffix);
  /// A cooldown kept in the marker file `marker` (shared by every session of an account).
  explicit FailureCooldown(std::filesystem::path marker) : m_marker(std::move(marker)) {}

  /// Starts a cooldown of `length` seconds from `now`. Failures are ignored;
  /// without a cache location nothing is written.
  void start(std::uint64_t now, std::uint64_t length = k_fetch_cooldown_seconds) const;

  /// True while the marker names a second after `now` (white space around the
  /// number and a leading "+" allowed). A missing, unreadable or malformed
  /// marker is no cooldown.
  bool active(std::uint64_t now) const { return ends_at(now).has_value(); }

  /// The epoch second the cooldown ends, while it is on at `now`.
  std::optional<std::uint64_t> ends_at(std::uint64_t now) const;

 private:
  std::optional<std::filesystem::path> m_marker;
};

}  // namespace vexel
