#pragma once

#include <cstdint>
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
  FailureCooldown(std::string transcript_path, std::string_view marker_suffix)
      : m_transcript_path(std::move(transcript_path)), m_marker_suffix(marker_suffix) {}

  /// Starts a cooldown from `now`. Failures are ignored; without a cache
  /// location nothing is written.
  void start(std::uint64_t now) const;

  /// True while the marker names a second after `now` (white space around the
  /// number and a leading "+" allowed). A missing, unreadable or malformed
  /// marker is no cooldown.
  bool active(std::uint64_t now) const;

 private:
  std::string m_transcript_path;
  std::string m_marker_suffix;
};

}  // namespace vexel
