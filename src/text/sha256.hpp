#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace vexel {

/// The SHA-256 digest of `bytes`. A small built-in implementation: a cache-hit
/// render computes one, so it must not cost a crypto library at start-up.
std::array<std::uint8_t, 32> sha256(std::string_view bytes);

/// The digest as 64 lower-case hexadecimal characters.
std::string sha256_hex(std::string_view bytes);

}  // namespace vexel
