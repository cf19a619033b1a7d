#pragma once

#include <chrono>
#include <filesystem>

namespace vexel::test {

/// Sets the modification time of `path` to the precision the file system
/// keeps (mingw's std::filesystem sets whole seconds only).
void set_modified(const std::filesystem::path& path, std::chrono::system_clock::time_point when);

/// The modification time of `path`, as vexel itself reads it.
std::chrono::system_clock::time_point modified(const std::filesystem::path& path);

}  // namespace vexel::test
