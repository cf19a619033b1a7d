#include "platform/clock.hpp"

#include <chrono>

// The wall clock is the standard library's on every system; only local time
// differs between them.
namespace vexel::platform {

std::int64_t wall_clock_seconds() {
  auto since_epoch = std::chrono::system_clock::now().time_since_epoch();
  return static_cast<std::int64_t>(std::chrono::floor<std::chrono::seconds>(since_epoch).count());
}

std::uint64_t now_epoch_seconds() {
  std::int64_t seconds = wall_clock_seconds();
  return seconds < 0 ? 0 : static_cast<std::uint64_t>(seconds);
}

}  // namespace vexel::platform
