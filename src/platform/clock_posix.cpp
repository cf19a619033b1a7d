#include <chrono>
#include <ctime>

#include "platform/clock.hpp"

namespace vexel::platform {

std::int64_t wall_clock_seconds() {
  auto since_epoch = std::chrono::system_clock::now().time_since_epoch();
  return static_cast<std::int64_t>(std::chrono::floor<std::chrono::seconds>(since_epoch).count());
}

std::uint64_t now_epoch_seconds() {
  std::int64_t seconds = wall_clock_seconds();
  return seconds < 0 ? 0 : static_cast<std::uint64_t>(seconds);
}

std::optional<LocalTime> to_local_time(std::int64_t epoch_seconds) {
  std::time_t t = static_cast<std::time_t>(epoch_seconds);
  std::tm tm{};
  if (::localtime_r(&t, &tm) == nullptr) return std::nullopt;
  return LocalTime{tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_wday, tm.tm_hour, tm.tm_min};
}

}  // namespace vexel::platform
