#pragma once

#include <filesystem>
#include <string_view>

namespace vexel::test {

/// Makes `path` a program that prints `version_output` when run with
/// --version, as a vexel of another version would ("vexel 0.9.0\n"), or as
/// another program named vexel would. POSIX: a shell script; Windows: a copy
/// of the test helper, which prints the file beside it named <path>.version.
void write_stand_in_vexel(const std::filesystem::path& path, std::string_view version_output);

}  // namespace vexel::test
