#pragma once

#include <filesystem>
#include <string>
#include <tl/expected.hpp>

namespace vexel::platform {

/// The absolute path of the program file this process runs, links resolved,
/// or the operating system's error text.
tl::expected<std::filesystem::path, std::string> current_executable();

}  // namespace vexel::platform
