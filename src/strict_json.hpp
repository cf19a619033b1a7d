#pragma once

#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <tl/expected.hpp>

namespace vexel {

/// Exactly one JSON value, with only JSON whitespace around it and no object
/// holding the same member twice (a plain reader would silently keep one of
/// them). The error text is the reader's description of the problem.
tl::expected<nlohmann::json, std::string> parse_strict_json(std::string_view text);

}  // namespace vexel
