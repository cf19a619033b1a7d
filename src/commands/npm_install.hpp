#pragma once

#include <filesystem>
#include <optional>
#include <string_view>

#include "commands/report_line.hpp"

/// `vexel init` for an executable that came with vexel's npm package. Claude
/// Code must not run it where npm put it: a Node version switch (nvm, fnm,
/// volta) moves or removes that folder, and the launcher npm puts on PATH
/// would start Node on every refresh. init wires a copy in the per-user place
/// instead, kept up to date by running init again.
namespace vexel {

/// True when `executable` came with vexel's npm package for this platform:
/// the folder it lies in holds a package.json whose "name" is that package's
/// (k_npm_platform_package).
bool is_npm_package_executable(const std::filesystem::path& executable);

/// Makes `copy` hold the running vexel, whose program file is `executable`,
/// unless it holds this version or a newer one already; an older vexel is
/// replaced, as one step (a copy that is running included). Anything at
/// `copy` that is not a vexel program is left alone. Reports what it did in
/// one line; `copy` when it holds a vexel at the end, nothing otherwise.
std::optional<std::filesystem::path> refresh_user_copy(const std::filesystem::path& executable,
                                                       const std::filesystem::path& copy, const ReportLine& report);

/// The version in what `vexel --version` prints ("vexel 1.8.0\n"), or nothing
/// when `output` is not that.
std::optional<std::string_view> version_in(std::string_view output);

/// The version the program `program` reports when run with `--version` as a
/// vexel, or nothing when it does not run as one.
std::optional<std::string> reported_version(const std::filesystem::path& program);

/// True when version `a` comes before version `b`, both dotted numbers
/// ("1.10.0" after "1.9.2"; a missing part counts as 0).
bool is_older_version(std::string_view a, std::string_view b);

}  // namespace vexel
