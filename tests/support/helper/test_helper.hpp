#pragma once

// What the test helper program needs from the system it runs on: one
// implementation per system (test_helper_posix.cpp, test_helper_win32.cpp),
// each with the program's entry point. Text is UTF-8.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vexel::test::helper {

/// Does what `args` (the arguments after the program's name) ask, and returns
/// the exit status.
int run(const std::vector<std::string>& args);

void write_out(std::string_view bytes);
void write_err(std::string_view bytes);
/// Closes standard output: the reader at the other end sees it end.
void close_out();
/// All of standard input, up to its end.
std::string read_in();

std::optional<std::string> variable(const std::string& name);
/// Every variable as "name=value", in the order the system holds them.
std::vector<std::string> environment();
std::string current_directory();
long own_id();

void sleep_for_ms(unsigned ms);
/// Stops this process for good, as SIGSTOP leaves it: it never carries on.
void stop_self();
/// Starts a process that sleeps `ms` with this one's standard input, output
/// and error (so holding the output open), and returns its id; 0 when it
/// cannot be started.
long start_sleeper(unsigned ms);
/// Waits for a sleeper `start_sleeper` started to end.
void wait_for(long sleeper);

}  // namespace vexel::test::helper
