/*
 * Sets TZ for the object's life through ScopedEnv, calling tzset after each change so that the C
 * library's local time follows it.
 */
#include <ctime>

#include "support/local_zone.hpp"
#include "support/scoped_env.hpp"

namespace vexel::test {

struct LocalZone::Saved {
  ScopedEnv tz;
};

LocalZone::LocalZone(const char* zone) : m_saved(new Saved{{"TZ", zone}}) { ::tzset(); }

LocalZone::~LocalZone() {
  // The old TZ is restored first, so that tzset reads it.
  m_saved.reset();
  ::tzset();
}

}  // namespace vexel::test
