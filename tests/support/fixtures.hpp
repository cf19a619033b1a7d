#pragma once

#include <string_view>

#include "config/config.hpp"
#include "session/context.hpp"

namespace vexel::test {

/// The session document `json`, parsed (the test fails on a bad document).
Context session(std::string_view json);

/// `text` as a JSON string, quotes included: a path in a session document
/// (Windows paths hold backslashes).
std::string json_string(std::string_view text);

/// The configuration written as `toml` in a starship.toml ([vexel] tables),
/// loaded (the test fails on a bad document).
VexelConfig config(std::string_view toml);

}  // namespace vexel::test
