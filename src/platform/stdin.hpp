#pragma once

#include <chrono>
#include <cstddef>
#include <string>

namespace vexel::platform {

enum class StdinStatus { data, end_of_file, timed_out, failed };

struct StdinChunk {
  StdinStatus status = StdinStatus::end_of_file;
  std::string bytes;  ///< what arrived (status data)
  std::string error;  ///< the operating system's error text (status failed)
};

/// The most bytes one read takes. A session document is a few kilobytes, so
/// one read nearly always holds it whole; a buffer much larger would only
/// touch more pages of memory, each costing a refresh a page fault.
inline constexpr std::size_t k_stdin_chunk_bytes = 16 << 10;

/// Waits at most `timeout` for standard input to deliver bytes or reach end of
/// file, and returns what it delivered.
StdinChunk read_stdin_chunk(std::chrono::milliseconds timeout);

}  // namespace vexel::platform
