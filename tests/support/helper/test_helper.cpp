// A small program the process tests start as their child, the same on every
// system: its first argument names a way to behave (see `run`). The ids of
// the processes it starts are printed one a line, and also appended to the
// file VEXEL_HELPER_IDS names, for a test that must know them while the
// child still runs. Status 125: no such mode; 126: a sleeper would not start.
#include "support/helper/test_helper.hpp"

#include <filesystem>
#include <fstream>

namespace vexel::test::helper {
namespace {

void note_id(long id) {
  const std::string line = std::to_string(id) + "\n";
  write_out(line);
  if (auto file = variable("VEXEL_HELPER_IDS")) {
    // One write for the whole line, so that a reader never sees half an id.
    std::ofstream(std::filesystem::path(std::u8string(file->begin(), file->end())), std::ios::app)
        << line << std::flush;
  }
}

unsigned number(const std::string& text) { return static_cast<unsigned>(std::stoul(text)); }

}  // namespace

int run(const std::vector<std::string>& args) {
  if (args.empty()) return 125;
  const std::string& mode = args[0];
  const std::vector<std::string> rest(args.begin() + 1, args.end());

  if (mode == "print-args") {  // each argument and "|"; "err" on standard error; status 3
    for (const auto& arg : rest) write_out(arg + "|");
    write_err("err");
    return 3;
  }
  if (mode == "exit") return static_cast<int>(number(rest.at(0)));
  if (mode == "where") {  // working folder, each variable named ("(unset)"), standard input; "oops" on error
    write_out(current_directory() + "\n");
    for (const auto& name : rest) write_out(variable(name).value_or("(unset)") + "\n");
    write_out(read_in());
    write_err("oops\n");
    return 0;
  }
  if (mode == "environment") {  // every variable, one a line
    for (const auto& entry : environment()) write_out(entry + "\n");
    return 0;
  }
  if (mode == "cat") {
    write_out(read_in());
    return 0;
  }
  if (mode == "sleep") {
    sleep_for_ms(number(rest.at(0)));
    return 0;
  }
  if (mode == "print-bytes") {  // N bytes ("endless": without end) on standard output, or error with "stderr"
    void (*print)(std::string_view) = rest.size() > 1 && rest[1] == "stderr" ? write_err : write_out;
    if (rest.at(0) == "endless") {
      for (std::string chunk(9000, 'y');;) print(chunk);
    }
    print(std::string(number(rest.at(0)), 'x'));
    return 0;
  }
  if (mode == "stop") {  // its id, then stopped for good
    note_id(own_id());
    stop_self();
    return 0;
  }
  if (mode == "wait-for-sleeper") {  // its id and a sleeper's, then waits for the sleeper
    note_id(own_id());
    long sleeper = start_sleeper(60000);
    if (sleeper == 0) return 126;
    note_id(sleeper);
    wait_for(sleeper);
    return 0;
  }
  if (mode == "close-output") {  // its id, then closes its output and sleeps
    note_id(own_id());
    close_out();
    sleep_for_ms(60000);
    return 0;
  }
  if (mode == "keep-starting-sleepers") {  // its id, then one short sleeper after another, without end
    note_id(own_id());
    for (;;) {
      long sleeper = start_sleeper(1000);
      if (sleeper == 0) return 126;
      note_id(sleeper);
      wait_for(sleeper);
    }
  }
  if (mode == "leave-sleeper") {  // a sleeper holding the output, then "done" and status 3 at once
    long sleeper = start_sleeper(60000);
    if (sleeper == 0) return 126;
    note_id(sleeper);
    write_out("done\n");
    write_err("err\n");
    return 3;
  }
  return 125;
}

}  // namespace vexel::test::helper
