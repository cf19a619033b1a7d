#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <optional>
#include <string_view>

/// How long the account service asks to be left alone after a 429 or 503
/// answer, from its Retry-After header.
namespace vexel {

/// The longest pause a Retry-After header can impose: a service that asks
/// for more (or a header that is wrong) must not blank the figures for hours.
inline constexpr std::chrono::seconds k_max_retry_after{15 * 60};

/// The wait a Retry-After value asks for at the epoch second `now`: delta
/// seconds ("120") or an HTTP date ("Wed, 21 Oct 2026 07:28:00 GMT"), held at
/// `k_max_retry_after`. A date in the past is no wait. Nothing for a value that
/// is neither.
std::optional<std::chrono::seconds> parse_retry_after(std::string_view value, std::uint64_t now);

/// What one request learnt of the service's Retry-After, set by the request's
/// worker thread and read by the renderer once the request is over. Held
/// through a shared pointer: a worker abandoned at its deadline may still set it.
class RetryAdvice {
 public:
  void set(std::chrono::seconds wait) { m_seconds.store(wait.count()); }
  std::optional<std::chrono::seconds> get() const {
    auto seconds = m_seconds.load();
    if (seconds < 0) return std::nullopt;
    return std::chrono::seconds(seconds);
  }

 private:
  std::atomic<std::int64_t> m_seconds{-1};
};

}  // namespace vexel
