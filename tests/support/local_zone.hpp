#pragma once

#include <memory>

namespace vexel::test {

/// The local time zone of this process for the life of the object, given as
/// a POSIX TZ value without daylight saving ("UTC0"; "XST-9", nine hours east
/// of UTC). On POSIX it is TZ; Windows takes its zone from the system, so
/// local time is computed with the zone's fixed offset instead.
class LocalZone {
 public:
  explicit LocalZone(const char* zone);
  LocalZone(const LocalZone&) = delete;
  LocalZone& operator=(const LocalZone&) = delete;
  ~LocalZone();

 private:
  struct Saved;
  std::unique_ptr<Saved> m_saved;
};

}  // namespace vexel::test
