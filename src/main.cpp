#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "cli.hpp"
#include "config.hpp"
#include "context.hpp"
#include "explain.hpp"
#include "init.hpp"
#include "log.hpp"
#include "presets.hpp"
#include "renderer.hpp"
#include "unicode.hpp"
#include "uninstall.hpp"

namespace {

void write(std::FILE* stream, std::string_view text) {
  std::fwrite(text.data(), 1, text.size(), stream);
  std::fflush(stream);
}

vexel::VexelConfig discovered_config(const vexel::Context& context) {
  std::optional<std::string> current_dir;
  if (context.workspace) current_dir = context.workspace->current_dir;
  return vexel::discover_config(std::nullopt, current_dir).config;
}

int render(const vexel::Cli& cli) {
  auto context = vexel::read_session();
  if (!context) {
    vexel::log::error("vexel", "vexel: failed to parse Claude Code session JSON: " + context.error());
    return 1;
  }

  vexel::VexelConfig config;
  if (cli.config && vexel::is_valid_utf8(cli.config->string())) {
    auto loaded = vexel::is_dedicated_config_path(*cli.config) ? vexel::load_dedicated_config(*cli.config)
                                                               : vexel::load_starship_config(*cli.config);
    if (!loaded) {
      vexel::log::error("vexel", "vexel: failed to load config: " + loaded.error());
      return 1;
    }
    config = std::move(*loaded);
  } else {
    config = discovered_config(*context);
  }

  std::string output;
  for (const std::string& line : vexel::render_lines(*context, config)) {
    if (!output.empty()) output += '\n';
    output += line;
  }
  if (!output.empty()) write(stdout, output + "\n");
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  vexel::log::init();

  std::vector<std::string_view> args(argv + 1, argv + argc);
  auto cli = vexel::parse_cli(args);
  if (!cli) {
    write(stdout, cli.error().out);
    write(stderr, cli.error().err);
    return cli.error().status;
  }

  if (cli->version) {
    write(stdout, "vexel " + std::string(vexel::k_version) + "\n");
    return 0;
  }
  if (cli->command == vexel::CliCommand::explain) {
    std::string report = vexel::explain_report(cli->config);
    if (!report.empty()) write(stdout, report + "\n");
    return 0;
  }
  if (cli->command == vexel::CliCommand::uninstall) {
    vexel::run_uninstall();
    return 0;
  }
  if (cli->command == vexel::CliCommand::init) {
    auto print = [](std::string_view line) { write(stdout, std::string(line) + "\n"); };
    return vexel::run_init(cli->preset, cli->force, print) ? 0 : 1;
  }
  if (cli->command == vexel::CliCommand::preset) {
    auto result = vexel::run_preset({cli->list, cli->preset.value_or(""), cli->output, cli->force});
    write(stdout, result.out);
    return result.status;
  }
  return render(*cli);
}
