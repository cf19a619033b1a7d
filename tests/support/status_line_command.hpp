#pragma once

#include <string>

#include "support/run_vexel.hpp"

namespace vexel::test {

/// Runs the statusLine `command` as Claude Code would, with `options` (whose
/// `args` and `program` it sets): through /bin/sh on POSIX. On Windows, where
/// the command is a program's path in double quotes and any arguments after
/// it, that program runs with them: which shell Claude Code uses there is
/// beyond these tests.
RunResult run_status_line_command(const std::string& command, RunOptions options);

}  // namespace vexel::test
