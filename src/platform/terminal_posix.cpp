#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/terminal.hpp"

namespace vexel::platform {

bool stdin_is_terminal() { return ::isatty(STDIN_FILENO) == 1; }

void prepare_standard_streams() {
  // A reader that goes away must not kill the process in mid-run: a write then
  // fails with EPIPE, which the caller turns into a quiet end.
  ::signal(SIGPIPE, SIG_IGN);
  // Likewise a write past the file-size limit (RLIMIT_FSIZE) fails with EFBIG,
  // as on a full disk, instead of ending the process half-way through a write.
  ::signal(SIGXFSZ, SIG_IGN);
}

tl::expected<void, std::string> write_standard_output(std::string_view text) {
  while (!text.empty()) {
    ssize_t n = ::write(STDOUT_FILENO, text.data(), text.size());
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && errno == EPIPE) return tl::unexpected(std::string(k_reader_gone));
    if (n < 0) return tl::unexpected(std::string(std::strerror(errno)));
    // write(2) returns 0 only for an empty request; treat it as no progress possible.
    if (n == 0) return tl::unexpected(std::string(std::strerror(EIO)));
    text.remove_prefix(static_cast<std::size_t>(n));
  }
  return {};
}

}  // namespace vexel::platform
