#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/stdin.hpp"

namespace vexel::platform {

StdinChunk read_stdin_chunk(std::chrono::milliseconds timeout) {
  pollfd fd{STDIN_FILENO, POLLIN, 0};
  for (;;) {
    int ready = ::poll(&fd, 1, static_cast<int>(timeout.count()));
    if (ready < 0 && errno == EINTR) continue;
    if (ready < 0) return {StdinStatus::failed, {}, std::strerror(errno)};
    if (ready == 0) return {StdinStatus::timed_out, {}, {}};
    // A closed standard input is an empty one.
    if (fd.revents & POLLNVAL) return {StdinStatus::end_of_file, {}, {}};
    break;
  }
  // On the stack, within the depth the rest of the run reaches anyway.
  char buffer[k_stdin_chunk_bytes];
  for (;;) {
    ssize_t n = ::read(STDIN_FILENO, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && errno != EBADF) return {StdinStatus::failed, {}, std::strerror(errno)};
    if (n <= 0) return {StdinStatus::end_of_file, {}, {}};
    return {StdinStatus::data, std::string(buffer, static_cast<std::size_t>(n)), {}};
  }
}

}  // namespace vexel::platform
