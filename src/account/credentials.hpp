#pragma once

#include <string>
#include <tl/expected.hpp>

namespace vexel {

/// The OAuth access token Claude Code keeps in `.claude/.credentials.json`
/// under the home directory, or one of three error texts. The token is never
/// logged, shown or written anywhere.
tl::expected<std::string, std::string> read_access_token();

}  // namespace vexel
