#include "modules/number_text.hpp"

#include <array>
#include <charconv>
#include <cmath>
#include <system_error>

namespace vexel {

std::string fixed_decimals(double value, int decimals) {
  // A NaN reads the same whatever its sign bit ("nan" and "-nan" otherwise).
  if (std::isnan(value)) return "NaN";
  // The largest double has 309 integer digits.
  std::array<char, 400> buffer;
  auto result = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value, std::chars_format::fixed, decimals);
  if (result.ec != std::errc{}) return {};
  return std::string(buffer.data(), result.ptr);
}

std::string no_decimals(double value) { return fixed_decimals(value, 0); }

}  // namespace vexel
