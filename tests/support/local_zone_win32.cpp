#include <cctype>
#include <cstdlib>

#include "platform/clock_win32.hpp"
#include "support/local_zone.hpp"

namespace vexel::test {

struct LocalZone::Saved {};

// "XST-9": a name, then the hours to add to local time to get UTC.
LocalZone::LocalZone(const char* zone) {
  while (std::isalpha(static_cast<unsigned char>(*zone))) ++zone;
  platform::set_local_zone_offset(-std::atoi(zone) * 3600);
}

LocalZone::~LocalZone() { platform::set_local_zone_offset(std::nullopt); }

}  // namespace vexel::test
