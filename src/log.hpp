#pragma once

#include <chrono>
#include <string>
#include <string_view>
#include <vector>

/// The process-wide diagnostic facility: one line per event on standard error,
/// always valid UTF-8.
/// Events carry a level, a target (the emitting module path, such as
/// "vexel::modules::cost") and a message. Standard output never sees them.
namespace vexel::log {

enum class Level { error = 1, warn = 2, info = 3, debug = 4, trace = 5 };

/// Which events pass, from a comma-separated list of directives, each a level
/// ("debug") or a target with a level ("vexel::modules=warn"). A target covers
/// every path that starts with it; the longest matching target wins; without
/// any valid directive only errors pass.
class Filter {
 public:
  /// Parses `directives`; those that cannot be understood are appended to `invalid`.
  static Filter parse(std::string_view directives, std::vector<std::string>* invalid = nullptr);

  bool enabled(Level level, std::string_view target) const;

 private:
  int m_default_level = static_cast<int>(Level::error);
  std::vector<std::pair<std::string, int>> m_targets;
};

/// Sets the facility up from the environment (`VEXEL_LOG`, `NO_COLOR`) and
/// reports invalid directives on standard error. Call once, first thing.
void init();

/// Replaces the filter and colour choice (tests, and `init`).
void configure(Filter filter, bool colour);

/// One finished log line, without its line feed; the target and message are
/// shown as `visible_text` shows them: valid UTF-8, nothing a terminal acts on.
std::string format_line(Level level, std::string_view target, std::string_view message,
                        std::chrono::system_clock::time_point when, bool colour);

void emit(Level level, std::string_view target, std::string_view message);

inline void error(std::string_view target, std::string_view message) { emit(Level::error, target, message); }
inline void warn(std::string_view target, std::string_view message) { emit(Level::warn, target, message); }
inline void debug(std::string_view target, std::string_view message) { emit(Level::debug, target, message); }

/// An event as seen by a capture (tests).
struct Event {
  Level level;
  std::string target;
  std::string message;
};

/// While alive, every event (whatever the filter) is recorded here instead of written out.
class Capture {
 public:
  Capture();
  Capture(const Capture&) = delete;
  Capture& operator=(const Capture&) = delete;
  ~Capture();
  const std::vector<Event>& events() const { return m_events; }
  /// Messages of the events at `level`, in order.
  std::vector<std::string> messages(Level level) const;
  void clear() { m_events.clear(); }

 private:
  friend void emit(Level, std::string_view, std::string_view);
  std::vector<Event> m_events;
  Capture* m_previous;
};

}  // namespace vexel::log
