/*
 * Holds the cached endpoint's non-template helpers: the short token fingerprint and the debug line
 * logged when a cooldown skips a request.
 */
#include "account/cached_endpoint.hpp"

#include "log.hpp"
#include "text/sha256.hpp"

namespace vexel {

std::string fingerprint_token(std::string_view token) { return sha256_hex(token).substr(0, 16); }

void log_cooldown_skip(std::string_view label, std::string_view target) {
  log::debug(target, std::string(label) + ": skipping OAuth (recent failure cooldown)");
}

}  // namespace vexel
