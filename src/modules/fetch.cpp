/*
 * Formats the two warnings fetch_with_deadline emits: a failed fetch with its error text, and a
 * timeout with its deadline.
 */
#include "modules/fetch.hpp"

#include "log.hpp"

namespace vexel {

void log_fetch_failure(std::string_view label, std::string_view target, std::string_view error) {
  log::warn(target, std::string(label) + ": API fetch failed: " + std::string(error));
}

void log_fetch_timeout(std::string_view label, std::string_view target, std::chrono::milliseconds deadline) {
  // The cast truncates, so a 2500 ms deadline reads "2s" and anything under one second reads "0s".
  auto seconds = std::chrono::duration_cast<std::chrono::seconds>(deadline).count();
  log::warn(target, std::string(label) + ": API fetch timed out after " + std::to_string(seconds) + "s");
}

}  // namespace vexel
