#include <cstdio>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "cli.hpp"
#include "commands/doctor.hpp"
#include "commands/explain.hpp"
#include "commands/init.hpp"
#include "commands/presets.hpp"
#include "commands/timings.hpp"
#include "commands/uninstall.hpp"
#include "config/config.hpp"
#include "config/discovery.hpp"
#include "config/loader.hpp"
#include "log.hpp"
#include "platform/arguments.hpp"
#include "platform/path.hpp"
#include "platform/process.hpp"
#include "platform/terminal.hpp"
#include "render/line_renderer.hpp"
#include "session/context.hpp"
#include "session/session_reader.hpp"
#include "text/unicode.hpp"

namespace {

// The status of a run whose output could not be written: it did not do its job.
constexpr int k_output_failed = 1;

// Writes `text` to standard output; false when that failed, after saying why
// unless nobody is left to read it.
bool write_output(std::string_view text) {
  auto written = vexel::platform::write_standard_output(text);
  if (written) return true;
  if (written.error() != vexel::platform::k_reader_gone)
    vexel::log::error("vexel", "vexel: failed to write to standard output: " + written.error());
  return false;
}

// The status of a run that ends after writing `text`.
int finish_with(std::string_view text, int status) { return write_output(text) ? status : k_output_failed; }

int render(const vexel::Cli& cli) {
  auto context = vexel::read_session();
  if (!context) {
    vexel::log::error("vexel", "vexel: failed to parse Claude Code session JSON: " + context.error());
    return 1;
  }

  // One configuration record for the whole run, filled where it lies.
  vexel::DiscoveredConfig found;
  if (cli.config && vexel::is_valid_utf8(vexel::platform::path_to_utf8(*cli.config))) {
    if (auto error = vexel::load_config_into(*cli.config, vexel::config_file_named(*cli.config), found.config)) {
      vexel::log::error("vexel", "vexel: failed to load config: " + *error);
      return 1;
    }
  } else {
    std::optional<std::string> current_dir;
    if (context->workspace) current_dir = context->workspace->current_dir;
    vexel::discover_config_into(std::nullopt, current_dir, found);
  }
  const vexel::VexelConfig& config = found.config;

  std::string output;
  for (const std::string& line : vexel::render_lines(*context, config)) {
    if (!output.empty()) output += '\n';
    output += line;
  }
  if (output.empty()) return 0;
  return finish_with(output + "\n", 0);
}

// Every step of the uninstall is taken even when its report cannot be
// written: a reader that went away must not leave it half done.
int uninstall() {
  bool written = true;
  vexel::run_uninstall([&written](std::string_view line) {
    if (written) written = write_output(std::string(line) + "\n");
  });
  return written ? 0 : k_output_failed;
}

int init(const vexel::Cli& cli) {
  bool written = true;
  bool wired = vexel::run_init(cli.preset, cli.force, [&written](std::string_view line) {
    if (written) written = write_output(std::string(line) + "\n");
  });
  if (!written) return k_output_failed;
  return wired ? 0 : 1;
}

// Every check runs even when a line could not be written; the status then
// says the output failed.
int doctor(const vexel::Cli& cli) {
  bool written = true;
  std::error_code error;
  std::filesystem::path current = std::filesystem::current_path(error);
  std::optional<std::string> current_dir;
  if (!error) current_dir = vexel::platform::path_to_utf8(current);
  bool healthy = vexel::run_doctor({cli.config, current_dir, cli.network}, [&written](std::string_view line) {
    if (written) written = write_output(std::string(line) + "\n");
  });
  if (!written) return k_output_failed;
  return healthy ? 0 : 1;
}

int run(std::span<const std::string_view> args) {
  auto cli = vexel::parse_cli(args);
  if (!cli) {
    bool written = cli.error().out.empty() || write_output(cli.error().out);
    std::fwrite(cli.error().err.data(), 1, cli.error().err.size(), stderr);
    std::fflush(stderr);
    return written ? cli.error().status : k_output_failed;
  }

  if (cli->version) return finish_with("vexel " + std::string(vexel::k_version) + "\n", 0);
  if (cli->command == vexel::CliCommand::explain) {
    std::string report = vexel::explain_report(cli->config);
    if (report.empty()) return 0;
    return finish_with(report + "\n", 0);
  }
  if (cli->command == vexel::CliCommand::uninstall) return uninstall();
  if (cli->command == vexel::CliCommand::doctor) return doctor(*cli);
  if (cli->command == vexel::CliCommand::timings) {
    auto timings = vexel::run_timings(cli->config);
    return timings.out.empty() ? timings.status : finish_with(timings.out, timings.status);
  }
  if (cli->command == vexel::CliCommand::init) return init(*cli);
  if (cli->command == vexel::CliCommand::preset) {
    auto result = vexel::run_preset({cli->list, cli->preset.value_or(""), cli->output, cli->force});
    return finish_with(result.out, result.status);
  }
  return render(*cli);
}

}  // namespace

int main(int argc, char** argv) {
  vexel::platform::prepare_standard_streams();
  vexel::log::init();

  std::vector<std::string> arguments = vexel::platform::command_line_arguments(argc, argv);
  std::vector<std::string_view> args(arguments.begin(), arguments.end());
  int status = run(args);
  // No child outlives the run, the request of an abandoned fetch worker included.
  vexel::platform::end_child_processes();
  return status;
}
