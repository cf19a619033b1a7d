#pragma once

#include <chrono>
#include <string>

namespace vexel::platform {

enum class StdinStatus { data, end_of_file, timed_out, failed };

struct StdinChunk {
  StdinStatus status = StdinStatus::end_of_file;
  std::string bytes;  ///< what arrived (status data)
  std::string error;  ///< the operating system's error text (status failed)
};

/// Waits at most `timeout` for standard input to deliver bytes or reach end of
/// file, and returns what it delivered.
StdinChunk read_stdin_chunk(std::chrono::milliseconds timeout);

}  // namespace vexel::platform
