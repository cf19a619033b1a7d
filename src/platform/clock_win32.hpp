#pragma once

#include <cstdint>
#include <optional>

namespace vexel::platform {

/// Windows only, for tests: `to_local_time` uses a fixed offset of
/// `east_seconds` from UTC in place of the machine's time zone, which a test
/// cannot change for one process (POSIX tests set TZ); nothing restores the
/// machine's zone.
void set_local_zone_offset(std::optional<std::int32_t> east_seconds);

}  // namespace vexel::platform
