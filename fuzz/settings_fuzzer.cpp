// Claude Code's settings.json, rewritten by `vexel init` and then by
// `vexel uninstall`. The first byte chooses --force; the rest is the file.
// Whatever the file holds, at each step it either stays byte for byte or is
// one JSON object with every member but statusLine as it was.
#include <fstream>
#include <iterator>
#include <nlohmann/json.hpp>

#include "commands/init.hpp"
#include "commands/uninstall.hpp"
#include "platform/executable.hpp"
#include "support.hpp"

namespace {

namespace fs = std::filesystem;
using nlohmann::json;

std::string read_whole(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) vexel::fuzz::broken("settings.json is gone");
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

json without_status_line(json settings) {
  settings.erase("statusLine");
  return settings;
}

// `after` is `before` as it was, or the same members but statusLine.
void check_kept(std::string_view before, const std::string& after, std::string_view step) {
  if (after == before) return;
  json old_settings;
  json new_settings;
  try {
    old_settings = json::parse(before);
    new_settings = json::parse(after);
  } catch (const json::exception&) {
    vexel::fuzz::broken(std::string(step) + " wrote a file that is not JSON, or rewrote one that was not");
  }
  if (!new_settings.is_object() || without_status_line(old_settings) != without_status_line(new_settings))
    vexel::fuzz::broken(std::string(step) + " changed a member other than statusLine");
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  vexel::fuzz::set_up();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const bool force = (data[0] & 1) != 0;
  const std::string_view before = vexel::fuzz::text_of(data + 1, size - 1);
  const fs::path home = vexel::fuzz::scratch() / "home";
  const fs::path settings = home / ".claude" / "settings.json";
  vexel::fuzz::write_file(settings, before);
  const fs::path executable = vexel::fuzz::scratch() / "bin" / "vexel";

  auto ignore = [](std::string_view) {};
  const bool wired = vexel::run_init(
      {.executable = executable, .preset = "minimal", .force = force, .current_dir = vexel::fuzz::scratch()}, ignore);
  const std::string initialised = read_whole(settings);
  check_kept(before, initialised, "init");
  if (wired) {
    const json status_line = json::parse(initialised)["statusLine"];
    if (!status_line.is_object() || status_line["type"] != "command" ||
        status_line["command"] != vexel::platform::shell_command(executable))
      vexel::fuzz::broken("init reported success without a statusLine that runs vexel");
  }

  vexel::run_uninstall(ignore);
  check_kept(before, read_whole(settings), "init then uninstall");
  return 0;
}
