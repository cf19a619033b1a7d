/*
 * Parses vexel's command line into a `Cli` and builds its help and error texts. `parse_cli` walks
 * the arguments once: help requests come back as an exit of 0 with the help text, and `-v` and
 * `--config` are accepted anywhere. `parse_command_option` only recognises an option once the
 * command word has set `cli.command`, so such an option written before its command is an
 * unexpected argument. Every parse error is a `CliExit` built by `usage_error`, and the closing
 * checks enforce which options `preset` may combine. The help helpers all list commands in the
 * order of `k_commands`.
 */
#include "cli.hpp"

#include "commands/presets.hpp"
#include "platform/path.hpp"
#include "text/visible_text.hpp"

namespace vexel {
namespace {

// The first line of the top-level help.
constexpr std::string_view k_about = "Claude Code statusline renderer";

// The commands in the order help lists them. Their texts are returned by
// switches rather than kept in a table of strings: a table of pointers costs
// every start of a position-independent executable its relocations.
constexpr CliCommand k_commands[] = {CliCommand::doctor, CliCommand::explain, CliCommand::init,
                                     CliCommand::preset, CliCommand::timings, CliCommand::uninstall};

// The return after the switch covers values outside the enumeration, giving an empty word.
std::string_view word(CliCommand command) {
  switch (command) {
    case CliCommand::doctor:
      return "doctor";
    case CliCommand::explain:
      return "explain";
    case CliCommand::init:
      return "init";
    case CliCommand::preset:
      return "preset";
    case CliCommand::timings:
      return "timings";
    case CliCommand::uninstall:
      return "uninstall";
  }
  return {};
}

// Used for the command list and also as the first line of a command's own help.
std::string_view about(CliCommand command) {
  switch (command) {
    case CliCommand::doctor:
      return "Check why the status line may not show, and say how to fix it";
    case CliCommand::explain:
      return "Show each native module's current rendered value and config source";
    case CliCommand::init:
      return "Wire vexel into Claude Code's settings.json and write a starter config";
    case CliCommand::preset:
      return "Print a built-in configuration preset, or write it to a file";
    case CliCommand::timings:
      return "Render once and show how long each token took, and where its text came from";
    case CliCommand::uninstall:
      return "Remove vexel binary and settings.json entry";
  }
  return {};
}

// Shared by both helps: the top-level help prints it whole, and a command's help strips this
// header so these lines follow the command's own options.
constexpr std::string_view k_options =
    "Options:\n"
    "  -v, --version        Print vexel version and exit\n"
    "      --config <PATH>  Path to starship.toml config file. Bypasses automatic discovery\n"
    "  -h, --help           Print help\n";

std::string possible_presets() { return "[possible values: " + preset_names() + "]"; }

// The options and arguments only one command takes, laid out as k_options.
std::string command_options(CliCommand command) {
  // The help shows the default name from `k_default_preset` and the valid names from
  // `preset_names`.
  if (command == CliCommand::init)
    return "      --preset <NAME>  Preset of the starter config [default: " + std::string(k_default_preset) + "] " +
           possible_presets() +
           "\n"
           "      --force          Replace a statusLine that runs another command\n";
  if (command == CliCommand::doctor)
    return "      --network        Ask the account service for the usage once, within the usual 2 s\n";
  if (command == CliCommand::preset)
    return "  -l, --list           List the presets, one line each\n"
           "  -o, --output <FILE>  Write the preset to FILE instead of printing it\n"
           "      --force          Replace FILE if it exists\n";
  // `explain`, `timings` and `uninstall` take no options of their own, so their help lists only
  // the shared ones.
  return {};
}

std::string usage_line(std::optional<CliCommand> command) {
  // `preset` alone takes a positional argument, hence the extra "[NAME]".
  if (!command) return "Usage: vexel [OPTIONS] [COMMAND]";
  return "Usage: vexel " + std::string(word(*command)) + " [OPTIONS]" +
         (*command == CliCommand::preset ? " [NAME]" : "");
}

std::string help_text(std::optional<CliCommand> command) {
  if (!command) {
    std::string text = std::string(k_about) + "\n\n" + usage_line(command) + "\n\nCommands:\n";
    for (CliCommand c : k_commands)
      text += "  " + std::string(word(c)) + std::string(11 - word(c).size(), ' ') + std::string(about(c)) + "\n";
    // The help entry comes after the six commands and the shared options come last.
    return text + "  help       Print this message or the help of the given subcommand(s)\n\n" + std::string(k_options);
  }
  std::string text = std::string(about(*command)) + "\n\n" + usage_line(command) + "\n\n";
  if (*command == CliCommand::preset) text += "Arguments:\n  [NAME]  Preset to print " + possible_presets() + "\n\n";
  // Stripping the header here puts the command's options and the shared ones under a single
  // "Options:" heading.
  return text + "Options:\n" + command_options(*command) +
         std::string(k_options).substr(std::string_view("Options:\n").size());
}

CliExit usage_error(const std::string& message, std::optional<CliCommand> command) {
  // Exit code 2 with the text in `err`; the help exits put their text in the second member
  // instead.
  return {2, {}, "error: " + message + "\n\n" + usage_line(command) + "\n\nFor more information, try '--help'.\n"};
}

// Exact, case-sensitive match; "help" is not in `k_commands`, so it never names a command.
std::optional<CliCommand> command_named(std::string_view name) {
  for (CliCommand c : k_commands)
    if (word(c) == name) return c;
  return std::nullopt;
}

// The value of the option at args[i], written "NAME VALUE" or "--long=VALUE";
// `i` moves past it.
tl::expected<std::string_view, CliExit> option_value(std::span<const std::string_view> args, std::size_t& i,
                                                     std::string_view shown, std::optional<CliCommand> command) {
  // "--preset=x" takes the text after '=', and "--preset x" takes the next argument and moves `i`
  // onto it. An empty value, or no next argument, is an error.
  std::string_view arg = args[i];
  std::string_view value;
  if (auto equals = arg.find('='); arg.starts_with("--") && equals != std::string_view::npos) {
    value = arg.substr(equals + 1);
  } else if (i + 1 < args.size()) {
    value = args[++i];
  }
  if (value.empty())
    return tl::unexpected(
        usage_error("a value is required for '" + std::string(shown) + "' but none was supplied", command));
  return value;
}

// "--preset=x" matches but "--presetx" does not, because the rest must start with '='.
bool is_option(std::string_view arg, std::string_view long_name, std::string_view short_name = {}) {
  return arg == long_name || (!short_name.empty() && arg == short_name) ||
         (arg.starts_with(long_name) && arg.substr(long_name.size()).starts_with("="));
}

CliExit unknown_preset(std::string_view name, std::string_view shown, std::optional<CliCommand> command) {
  // The user's text passes through `visible_text` before it is shown.
  CliExit exit = usage_error("invalid value '" + visible_text(name) + "' for '" + std::string(shown) + "'", command);
  // Puts the list of valid names before the first blank line, between the error sentence and the
  // usage line.
  exit.err.insert(exit.err.find("\n\n"), "\n  " + possible_presets());
  return exit;
}

// The options of `doctor`, `init` and `preset`, at args[i] after the command word: true
// when args[i] was one of them.
tl::expected<bool, CliExit> parse_command_option(std::span<const std::string_view> args, std::size_t& i, Cli& cli) {
  std::string_view arg = args[i];
  const bool init = cli.command == CliCommand::init;
  const bool preset = cli.command == CliCommand::preset;
  const bool doctor = cli.command == CliCommand::doctor;
  // Reports a repeated option. The callers set the flag anyway, but an error stops parsing.
  auto once = [&](bool given, std::string_view shown) -> tl::expected<bool, CliExit> {
    if (given)
      return tl::unexpected(
          usage_error("the argument '" + std::string(shown) + "' cannot be used multiple times", cli.command));
    return true;
  };
  if ((init || preset) && arg == "--force") {
    auto fresh = once(cli.force, "--force");
    cli.force = true;
    return fresh;
  }
  if (doctor && arg == "--network") {
    auto fresh = once(cli.network, "--network");
    cli.network = true;
    return fresh;
  }
  if (preset && (arg == "--list" || arg == "-l")) {
    auto fresh = once(cli.list, "--list");
    cli.list = true;
    return fresh;
  }
  if (init && is_option(arg, "--preset")) {
    // A repeat is caught before its value is read, so a second `--preset` fails even if its value
    // is valid.
    if (auto fresh = once(cli.preset.has_value(), "--preset <NAME>"); !fresh) return fresh;
    auto value = option_value(args, i, "--preset <NAME>", cli.command);
    if (!value) return tl::unexpected(value.error());
    // The name is checked against `find_preset` while parsing, so a command never sees an unknown
    // preset.
    if (!find_preset(*value)) return tl::unexpected(unknown_preset(*value, "--preset <NAME>", cli.command));
    cli.preset = std::string(*value);
    return true;
  }
  if (preset && is_option(arg, "--output", "-o")) {
    if (auto fresh = once(cli.output.has_value(), "--output <FILE>"); !fresh) return fresh;
    auto value = option_value(args, i, "--output <FILE>", cli.command);
    if (!value) return tl::unexpected(value.error());
    // Only converted from UTF-8 here; whether the file exists is left to the command.
    cli.output = platform::path_from_utf8(*value);
    return true;
  }
  // The first bare word after `preset` is its NAME. A second one returns false here and
  // `parse_cli` reports it as an unexpected argument.
  if (preset && !cli.preset && !arg.starts_with("-")) {
    if (!find_preset(arg)) return tl::unexpected(unknown_preset(arg, "[NAME]", cli.command));
    cli.preset = std::string(arg);
    return true;
  }
  return false;
}

}  // namespace

tl::expected<Cli, CliExit> parse_cli(std::span<const std::string_view> args) {
  Cli cli;
  for (std::size_t i = 0; i < args.size(); ++i) {
    std::string_view arg = args[i];
    // Answers at once with the help of the command seen so far: "vexel init --help" shows init's
    // help, while "vexel --help init" shows the top-level help. Arguments after it are not
    // examined.
    if (arg == "-h" || arg == "--help") return tl::unexpected(CliExit{0, help_text(cli.command), {}});
    // Parsing goes on after `-v`, so later arguments are still checked.
    if (arg == "-v" || arg == "--version") {
      cli.version = true;
      continue;
    }
    // Handled before command options, so `--config` may come before or after the command word.
    if (arg == "--config" || arg.starts_with("--config=")) {
      if (cli.config)
        return tl::unexpected(usage_error("the argument '--config <PATH>' cannot be used multiple times", cli.command));
      if (arg == "--config") {
        // Unlike `option_value`, the next argument is taken even when empty.
        if (i + 1 == args.size())
          return tl::unexpected(
              usage_error("a value is required for '--config <PATH>' but none was supplied", cli.command));
        arg = args[++i];
      } else {
        arg.remove_prefix(std::string_view("--config=").size());
      }
      // Taken as it is: an empty path is one that cannot be loaded, which the
      // command reports as it reports any other.
      cli.config = platform::path_from_utf8(arg);
      continue;
    }
    auto taken = parse_command_option(args, i, cli);
    if (!taken) return tl::unexpected(taken.error());
    if (*taken) continue;
    // A lone "-" is not an option; it goes on to be treated as a word.
    if (arg.starts_with("-") && arg != "-")
      return tl::unexpected(usage_error("unexpected argument '" + visible_text(arg) + "' found", cli.command));
    // Only one command word is allowed; any further bare word is an error.
    if (cli.command)
      return tl::unexpected(usage_error("unexpected argument '" + visible_text(arg) + "' found", cli.command));
    if (arg == "help") {
      // `help` alone describes the program; `help <command>` that command.
      if (i + 1 == args.size()) return tl::unexpected(CliExit{0, help_text(std::nullopt), {}});
      std::string_view topic = args[i + 1];
      auto command = command_named(topic);
      // "help" takes exactly one known command after it; "help help" and "help init extra" are
      // both errors.
      if (!command || i + 2 != args.size())
        return tl::unexpected(usage_error("unrecognized subcommand '" + visible_text(topic) + "'", std::nullopt));
      return tl::unexpected(CliExit{0, help_text(command), {}});
    }
    // From here on, `parse_command_option` handles this command's options.
    cli.command = command_named(arg);
    if (!cli.command)
      return tl::unexpected(usage_error("unrecognized subcommand '" + visible_text(arg) + "'", std::nullopt));
  }
  // -v answers before any command runs, so a command's own needs do not matter then.
  if (cli.command == CliCommand::preset && !cli.version) {
    if (cli.list && cli.preset)
      return tl::unexpected(usage_error("the argument '--list' cannot be used with '[NAME]'", cli.command));
    if (cli.list && cli.output)
      return tl::unexpected(usage_error("the argument '--list' cannot be used with '--output <FILE>'", cli.command));
    // A bare "vexel preset" is an error: it needs a name or `--list`.
    if (!cli.list && !cli.preset)
      return tl::unexpected(usage_error("a preset [NAME] or '--list' is required", cli.command));
  }
  // With no command word, `cli.command` stays empty.
  return cli;
}

}  // namespace vexel
