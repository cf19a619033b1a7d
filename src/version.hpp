#pragma once

#include <string_view>

namespace vexel {

/// The program's own version, as `--version` and `$vexel.version` show it.
inline constexpr std::string_view k_version = "1.8.0";

}  // namespace vexel
