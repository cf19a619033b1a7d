#include "modules/number_text.hpp"

#include <array>
#include <charconv>
#include <system_error>

namespace vexel {

std::string fixed_decimals(double value, int decimals) {
  // The largest double has 309 integer digits.
  std::array<char, 400> buffer;
  auto result = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value, std::chars_format::fixed, decimals);
  if (result.ec != std::errc{}) return {};
  return std::string(buffer.data(), result.ptr);
}

std::string no_decimals(double value) {
  std::string text = fixed_decimals(value, 0);
  if (text == "-0") return "0";
  return text;
}

}  // namespace vexel
