#pragma once

#include <string>

namespace vexel {

/// The texts of `names` in order, as a report lists them: "a, b, c".
template <class Names>
std::string comma_separated(const Names& names) {
  std::string text;
  for (const auto& name : names) {
    if (!text.empty()) text += ", ";
    text += name;
  }
  return text;
}

}  // namespace vexel
