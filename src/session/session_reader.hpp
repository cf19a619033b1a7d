#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <tl/expected.hpp>

#include "session/context.hpp"

/// Reading the session document from standard input.
namespace vexel {

/// The largest session document accepted: Claude Code sends a few kilobytes.
inline constexpr std::size_t k_max_session_bytes = 4 << 20;

/// Reads standard input to its end, checks it and parses it; every text field
/// of the result is free of control characters. Waiting is bounded: a complete
/// document on a stream that stays open is parsed after a short grace period,
/// and a stream that stays open without one ends after a few seconds. More
/// than `k_max_session_bytes` is an error, and no more is read.
tl::expected<Context, std::string> read_session();

/// `text` without the code points U+0000-U+001F and U+007F-U+009F.
std::string strip_control_characters(std::string_view text);

/// Tells, byte by byte, whether a complete top-level JSON object, array or
/// string has arrived; used to stop waiting on a stream that is never closed.
class JsonCompleteness {
 public:
  void feed(std::string_view bytes);
  bool complete() const { return m_complete; }

 private:
  int m_depth = 0;
  bool m_in_string = false;
  bool m_escape = false;
  bool m_complete = false;
};

}  // namespace vexel
