#include "cli.hpp"

#include "platform/path.hpp"

namespace vexel {
namespace {

constexpr std::string_view k_about = "Claude Code statusline renderer";
constexpr std::string_view k_explain_about = "Show each native module's current rendered value and config source";
constexpr std::string_view k_uninstall_about = "Remove vexel binary and settings.json entry";

constexpr std::string_view k_options =
    "Options:\n"
    "  -v, --version        Print vexel version and exit\n"
    "      --config <PATH>  Path to starship.toml config file. Bypasses automatic discovery\n"
    "  -h, --help           Print help\n";

std::string usage_line(std::optional<CliCommand> command) {
  if (!command) return "Usage: vexel [OPTIONS] [COMMAND]";
  return std::string("Usage: vexel ") + (*command == CliCommand::explain ? "explain" : "uninstall") + " [OPTIONS]";
}

std::string help_text(std::optional<CliCommand> command) {
  std::string text;
  if (!command) {
    text = std::string(k_about) + "\n\n" + usage_line(command) +
           "\n\n"
           "Commands:\n"
           "  explain    " +
           std::string(k_explain_about) + "\n" + "  uninstall  " + std::string(k_uninstall_about) + "\n" +
           "  help       Print this message or the help of the given subcommand(s)\n\n";
  } else {
    text = std::string(*command == CliCommand::explain ? k_explain_about : k_uninstall_about) + "\n\n" +
           usage_line(command) + "\n\n";
  }
  return text + std::string(k_options);
}

CliExit usage_error(const std::string& message, std::optional<CliCommand> command) {
  return {2, {}, "error: " + message + "\n\n" + usage_line(command) + "\n\nFor more information, try '--help'.\n"};
}

std::optional<CliCommand> command_named(std::string_view word) {
  if (word == "explain") return CliCommand::explain;
  if (word == "uninstall") return CliCommand::uninstall;
  return std::nullopt;
}

}  // namespace

tl::expected<Cli, CliExit> parse_cli(std::span<const std::string_view> args) {
  Cli cli;
  for (std::size_t i = 0; i < args.size(); ++i) {
    std::string_view arg = args[i];
    if (arg == "-h" || arg == "--help") return tl::unexpected(CliExit{0, help_text(cli.command), {}});
    if (arg == "-v" || arg == "--version") {
      cli.version = true;
      continue;
    }
    if (arg == "--config" || arg.starts_with("--config=")) {
      if (cli.config)
        return tl::unexpected(usage_error("the argument '--config <PATH>' cannot be used multiple times", cli.command));
      if (arg == "--config") {
        if (i + 1 == args.size())
          return tl::unexpected(
              usage_error("a value is required for '--config <PATH>' but none was supplied", cli.command));
        arg = args[++i];
      } else {
        arg.remove_prefix(std::string_view("--config=").size());
      }
      if (arg.empty())
        return tl::unexpected(
            usage_error("a value is required for '--config <PATH>' but none was supplied", cli.command));
      cli.config = platform::path_from_utf8(arg);
      continue;
    }
    if (arg.starts_with("-") && arg != "-")
      return tl::unexpected(usage_error("unexpected argument '" + std::string(arg) + "' found", cli.command));
    if (cli.command)
      return tl::unexpected(usage_error("unexpected argument '" + std::string(arg) + "' found", cli.command));
    if (arg == "help") {
      // `help` alone describes the program; `help <command>` that command.
      if (i + 1 == args.size()) return tl::unexpected(CliExit{0, help_text(std::nullopt), {}});
      std::string_view topic = args[i + 1];
      auto command = command_named(topic);
      if (!command || i + 2 != args.size())
        return tl::unexpected(usage_error("unrecognized subcommand '" + std::string(topic) + "'", std::nullopt));
      return tl::unexpected(CliExit{0, help_text(command), {}});
    }
    cli.command = command_named(arg);
    if (!cli.command)
      return tl::unexpected(usage_error("unrecognized subcommand '" + std::string(arg) + "'", std::nullopt));
  }
  return cli;
}

}  // namespace vexel
