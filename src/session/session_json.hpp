#pragma once

#include <string>
#include <string_view>
#include <tl/expected.hpp>

#include "session/context.hpp"

namespace vexel {

/// Parses exactly one session document. The error text names the problem and
/// its line and column. No control characters are removed.
tl::expected<Context, std::string> parse_session(std::string_view text);

}  // namespace vexel
