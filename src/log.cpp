/*
 * Provides the process-wide log. One State holds the filter, the colour flag and the innermost
 * live Capture. init reads VEXEL_LOG and NO_COLOR and installs them through configure. emit then
 * hands each event to the current Capture unfiltered, or else checks the filter and writes one
 * formatted line to stderr. Filter::parse turns directives into a default level plus targets
 * ordered longest first, and enabled decides by the first prefix match.
 */
#include "log.hpp"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "platform/env.hpp"
#include "text/unicode.hpp"
#include "text/visible_text.hpp"

// Hand-written rather than spdlog: its per-logger levels cannot express
// target-prefix directives, and its shared libraries would be loaded by every
// status-line refresh.
namespace vexel::log {
namespace {

struct State {
  Filter filter;
  bool colour = true;
  Capture* capture = nullptr;
};

// Function-local static: built on first use, shared by every caller in the process.
State& state() {
  static State s;
  return s;
}

// Case-insensitive for ASCII only: "Warn" gives 2. "off" gives 0, which no Level is at or below,
// since the lowest is 1.
bool parse_level(std::string_view word, int& level) {
  std::string lower;
  for (char c : word) lower += static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
  static constexpr std::pair<std::string_view, int> k_levels[] = {{"off", 0},  {"error", 1}, {"warn", 2},
                                                                  {"info", 3}, {"debug", 4}, {"trace", 5}};
  for (auto [name, value] : k_levels) {
    if (lower == name) {
      level = value;
      return true;
    }
  }
  return false;
}

std::string_view trim_ascii(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  return s;
}

// "vexel::modules" passes; "a-b" or "a.b" fails and makes its directive invalid.
bool valid_target(std::string_view target) {
  return !target.empty() && std::all_of(target.begin(), target.end(), [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == ':';
  });
}

// Every name is five characters wide, so targets line up after it.
std::string_view level_name(Level level) {
  switch (level) {
    case Level::error:
      return "ERROR";
    case Level::warn:
      return " WARN";
    case Level::info:
      return " INFO";
    case Level::debug:
      return "DEBUG";
    case Level::trace:
      return "TRACE";
  }
  return "";
}

// ANSI foreground colours: red, yellow, green, blue and magenta.
std::string_view level_colour(Level level) {
  switch (level) {
    case Level::error:
      return "\x1b[31m";
    case Level::warn:
      return "\x1b[33m";
    case Level::info:
      return "\x1b[32m";
    case Level::debug:
      return "\x1b[34m";
    case Level::trace:
      return "\x1b[35m";
  }
  return "";
}

// Civil date from days since 1970-01-01 (proleptic Gregorian).
void civil_from_days(long long z, int& y, unsigned& m, unsigned& d) {
  z += 719468;
  // Floors the division for negative z, so days before the epoch land in the earlier era.
  long long era = (z >= 0 ? z : z - 146096) / 146097;
  unsigned doe = static_cast<unsigned>(z - era * 146097);
  unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  long long year = static_cast<long long>(yoe) + era * 400;
  unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  unsigned mp = (5 * doy + 2) / 153;
  d = doy - (153 * mp + 2) / 5 + 1;
  m = mp < 10 ? mp + 3 : mp - 9;
  y = static_cast<int>(year + (m <= 2));
}

std::string rfc3339_micros(std::chrono::system_clock::time_point when) {
  using namespace std::chrono;
  auto micros = duration_cast<microseconds>(when.time_since_epoch()).count();
  // Both remainders are shifted to be non-negative. With -1 µs, secs becomes -1 and frac 999999,
  // then days -1 and rem 86399, printing 1969-12-31T23:59:59.999999Z.
  long long secs = micros / 1000000, frac = micros % 1000000;
  if (frac < 0) {
    frac += 1000000;
    secs -= 1;
  }
  long long days = secs / 86400, rem = secs % 86400;
  if (rem < 0) {
    rem += 86400;
    days -= 1;
  }
  int year;
  unsigned month, day;
  civil_from_days(days, year, month, day);
  char buffer[40];
  std::snprintf(buffer, sizeof buffer, "%04d-%02u-%02uT%02lld:%02lld:%02lld.%06lldZ", year, month, day, rem / 3600,
                rem / 60 % 60, rem % 60, frac);
  return buffer;
}

}  // namespace

// A bare level sets the default, and the last one wins. A bare target enables every level for that
// target. Anything else that does not parse is reported, not applied.
Filter Filter::parse(std::string_view directives, std::vector<std::string>* invalid) {
  Filter filter;
  bool any_valid = false;
  int default_level = static_cast<int>(Level::error);
  while (!directives.empty()) {
    std::size_t comma = directives.find(',');
    std::string_view directive = trim_ascii(directives.substr(0, comma));
    directives = comma == std::string_view::npos ? std::string_view{} : directives.substr(comma + 1);
    // Empty pieces such as those in ",,debug" are skipped without being reported.
    if (directive.empty()) continue;
    std::size_t eq = directive.find('=');
    int level = 0;
    bool ok = true;
    if (eq == std::string_view::npos) {
      if (parse_level(directive, level)) {
        default_level = level;
      } else if (valid_target(directive)) {
        filter.m_targets.emplace_back(std::string(directive), static_cast<int>(Level::trace));
      } else {
        ok = false;
      }
    } else {
      std::string_view target = trim_ascii(directive.substr(0, eq));
      std::string_view value = trim_ascii(directive.substr(eq + 1));
      if (valid_target(target) && parse_level(value, level)) {
        filter.m_targets.emplace_back(std::string(target), level);
      } else {
        ok = false;
      }
    }
    if (ok) {
      any_valid = true;
    } else if (invalid != nullptr) {
      // The trimmed directive text is recorded, not the whole input.
      invalid->emplace_back(directive);
    }
  }
  // "info" gives default 3, while "bogus" leaves the error default of 1.
  if (any_valid) filter.m_default_level = default_level;
  // Longest target first, so the first match is the most specific; a later
  // directive for the same target wins, hence the stable sort on a reversed list.
  std::reverse(filter.m_targets.begin(), filter.m_targets.end());
  // For "a=warn,a=debug" the reversal puts a=debug first, and the stable sort keeps it there, so
  // debug applies.
  std::stable_sort(filter.m_targets.begin(), filter.m_targets.end(),
                   [](const auto& a, const auto& b) { return a.first.size() > b.first.size(); });
  return filter;
}

// Matching is a plain string prefix: "vexel::mod" also covers "vexel::modules". The first match
// decides even when it denies the event.
bool Filter::enabled(Level level, std::string_view target) const {
  for (const auto& [prefix, max_level] : m_targets) {
    if (target.substr(0, prefix.size()) == prefix) return static_cast<int>(level) <= max_level;
  }
  return static_cast<int>(level) <= m_default_level;
}

// Colour stays on unless NO_COLOR holds a non-empty value. Invalid directives are written directly
// to stderr, so no filter can hide them.
void init() {
  // A value that is not valid Unicode still counts as non-empty.
  bool colour = !platform::env_var_is_set("NO_COLOR") || platform::env_var("NO_COLOR").value_or("x").empty();
  std::vector<std::string> invalid;
  Filter filter = Filter::parse(platform::env_var("VEXEL_LOG").value_or(""), &invalid);
  configure(std::move(filter), colour);
  for (const auto& directive : invalid) {
    std::string line = "vexel: ignoring invalid VEXEL_LOG directive '" + visible_text(directive) + "'\n";
    std::fwrite(line.data(), 1, line.size(), stderr);
  }
}

// Leaves any live Capture in place.
void configure(Filter filter, bool colour) {
  state().filter = std::move(filter);
  state().colour = colour;
}

// Layout is "<timestamp> <LEVEL> <target>: <message>". With colour, the timestamp and target are
// dimmed and the level is coloured.
std::string format_line(Level level, std::string_view target, std::string_view message,
                        std::chrono::system_clock::time_point when, bool colour) {
  // Text from anywhere (a path, a file's content, an argument) reaches a
  // terminal: nothing in it may act on the terminal or cut a character.
  const std::string shown_target = visible_text(target), shown_message = visible_text(message);
  // The views now refer to the local strings, which outlive every use below.
  target = shown_target;
  message = shown_message;
  std::string line;
  line.reserve(48 + target.size() + message.size());
  if (colour) line += "\x1b[2m";
  line += rfc3339_micros(when);
  if (colour) line += "\x1b[0m";
  line += ' ';
  if (colour) line += level_colour(level);
  line += level_name(level);
  if (colour) line += "\x1b[0m";
  line += ' ';
  if (colour) line += "\x1b[2m";
  line += target;
  line += ':';
  if (colour) line += "\x1b[0m";
  line += ' ';
  line += message;
  return line;
}

void emit(Level level, std::string_view target, std::string_view message) {
  State& s = state();
  // A live Capture receives every event before the filter is consulted.
  if (s.capture != nullptr) {
    s.capture->m_events.push_back({level, visible_text(target), visible_text(message)});
    return;
  }
  if (!s.filter.enabled(level, target)) return;
  std::string line = format_line(level, target, message, std::chrono::system_clock::now(), s.colour);
  line += '\n';
  // One write per event: stderr is unbuffered, so lines from threads never interleave mid-line.
  std::fwrite(line.data(), 1, line.size(), stderr);
}

// Captures nest. Each one restores the one it replaced, so they must be destroyed in reverse order
// of creation.
Capture::Capture() : m_previous(state().capture) { state().capture = this; }

Capture::~Capture() { state().capture = m_previous; }

// Only events at exactly `level` are returned; lower or higher levels are left out.
std::vector<std::string> Capture::messages(Level level) const {
  std::vector<std::string> out;
  for (const auto& e : m_events)
    if (e.level == level) out.push_back(e.message);
  return out;
}

}  // namespace vexel::log
