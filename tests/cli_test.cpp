/*
 * Tests parse_cli, which turns the argument list into a Cli or into a CliExit. A Cli holds the
 * version flag, config path, subcommand and the options of init, preset and doctor. A CliExit
 * holds stdout text, stderr text and an exit status. Help requests end with text on out and status
 * 0, and usage errors end with an error, a usage line and a --help hint on err and status 2. The
 * tables check where each option may appear, which combinations are refused and how argument text
 * is echoed.
 */
#include "cli.hpp"

#include <gtest/gtest.h>

#include <vector>

namespace vexel {
namespace {

// Lets each case pass a braced list of arguments.
tl::expected<Cli, CliExit> parse(std::vector<std::string_view> args) { return parse_cli(args); }

TEST(ParseCli, AcceptsTheGlobalOptionsOnEitherSideOfTheSubcommand) {
  struct Case {
    std::vector<std::string_view> args;
    bool version;
    std::optional<std::string> config;
    std::optional<CliCommand> command;
  };
  // -v/--version and --config are global and may come before or after the subcommand. --config
  // takes the next argument even when it looks like an option, and --config= gives an empty path.
  // With no subcommand, command stays empty.
  const Case cases[] = {
      {{}, false, std::nullopt, std::nullopt},
      {{"-v"}, true, std::nullopt, std::nullopt},
      {{"--version", "explain"}, true, std::nullopt, CliCommand::explain},
      {{"explain", "-v"}, true, std::nullopt, CliCommand::explain},
      {{"--config", "a/vexel.toml", "explain"}, false, "a/vexel.toml", CliCommand::explain},
      {{"explain", "--config", "a/vexel.toml"}, false, "a/vexel.toml", CliCommand::explain},
      {{"--config=x.toml", "uninstall"}, false, "x.toml", CliCommand::uninstall},
      {{"doctor"}, false, std::nullopt, CliCommand::doctor},
      {{"--config", "--weird"}, false, "--weird", std::nullopt},
      {{"--config", "a.toml", "init"}, false, "a.toml", CliCommand::init},
      // An empty path is taken as given; loading it fails later, as any unreadable file does.
      {{"--config", ""}, false, "", std::nullopt},
      {{"explain", "--config="}, false, "", CliCommand::explain},
      {{"preset", "--list", "-v"}, true, std::nullopt, CliCommand::preset},
      {{"-v", "preset"}, true, std::nullopt, CliCommand::preset},
  };
  for (const auto& c : cases) {
    auto cli = parse(c.args);
    ASSERT_TRUE(cli) << c.args.size();
    EXPECT_EQ(cli->version, c.version);
    EXPECT_EQ(cli->config.has_value(), c.config.has_value());
    if (c.config) {
      EXPECT_EQ(cli->config->string(), *c.config);
    }
    EXPECT_EQ(cli->command, c.command);
  }
}

TEST(ParseCli, ReadsTheOptionsOfInitAndPreset) {
  struct Case {
    std::vector<std::string_view> args;
    CliCommand command;
    std::optional<std::string> preset;
    bool force;
    bool list;
    std::optional<std::string> output;
  };
  // --preset and --output take a value either as the next argument or after =, and a value after =
  // may start with '-' and keep spaces. preset takes its name as a positional; init takes it only
  // through --preset.
  const Case cases[] = {
      {{"init"}, CliCommand::init, std::nullopt, false, false, std::nullopt},
      {{"init", "--preset", "plain", "--force"}, CliCommand::init, "plain", true, false, std::nullopt},
      {{"init", "--force", "--preset=powerline"}, CliCommand::init, "powerline", true, false, std::nullopt},
      {{"preset", "--list"}, CliCommand::preset, std::nullopt, false, true, std::nullopt},
      {{"preset", "-l"}, CliCommand::preset, std::nullopt, false, true, std::nullopt},
      {{"preset", "full"}, CliCommand::preset, "full", false, false, std::nullopt},
      {{"preset", "-o", "out.toml", "minimal"}, CliCommand::preset, "minimal", false, false, "out.toml"},
      {{"preset", "everyday", "--output=-x.toml", "--force"}, CliCommand::preset, "everyday", true, false, "-x.toml"},
      {{"preset", "plain", "--output", "a b.toml"}, CliCommand::preset, "plain", false, false, "a b.toml"},
  };
  for (const auto& c : cases) {
    auto cli = parse(c.args);
    ASSERT_TRUE(cli) << c.args.back() << ": " << cli.error().err;
    EXPECT_EQ(cli->command, c.command);
    EXPECT_EQ(cli->preset, c.preset);
    EXPECT_EQ(cli->force, c.force);
    EXPECT_EQ(cli->list, c.list);
    EXPECT_EQ(cli->output.has_value(), c.output.has_value());
    if (c.output) {
      EXPECT_EQ(cli->output->string(), *c.output);
    }
  }
}

TEST(ParseCli, DoctorAsksTheNetworkOnlyWhenTold) {
  auto plain = parse({"doctor"});
  ASSERT_TRUE(plain);
  EXPECT_FALSE(plain->network);
  // --network is accepted only after doctor, is off unless given, and is listed in doctor's help.
  auto network = parse({"doctor", "--network", "--config", "a.toml"});
  ASSERT_TRUE(network) << network.error().err;
  EXPECT_TRUE(network->network);
  auto help = parse({"doctor", "--help"});
  ASSERT_FALSE(help);
  EXPECT_NE(help.error().out.find("      --network  "), std::string::npos) << help.error().out;
}

TEST(ParseCli, InitAndPresetAreListedAndDescribed) {
  // The top-level help lists the commands in name order, padded to one column, each with its
  // one-line description.
  auto help = parse({"--help"});
  ASSERT_FALSE(help);
  EXPECT_NE(
      help.error().out.find("Commands:\n"
                            "  doctor     Check why the status line may not show, and say how to fix it\n"
                            "  explain    Show each native module's current rendered value and config source\n"
                            "  init       Wire vexel into Claude Code's settings.json and write a starter config\n"
                            "  preset     Print a built-in configuration preset, or write it to a file\n"
                            "  timings    Render once and show how long each token took, and where its text came from\n"
                            "  uninstall  Remove vexel binary and settings.json entry\n"),
      std::string::npos)
      << help.error().out;

  // help init prints the command's description, then its usage, then its options starting with
  // --preset. The allowed preset names and the global version option also appear.
  auto init = parse({"help", "init"});
  ASSERT_FALSE(init);
  EXPECT_EQ(init.error().out.rfind("Wire vexel into Claude Code's settings.json and write a starter config\n\n"
                                   "Usage: vexel init [OPTIONS]\n\nOptions:\n      --preset <NAME>  ",
                                   0),
            0u)
      << init.error().out;
  EXPECT_NE(init.error().out.find("[possible values: minimal, plain, everyday, powerline, full]"), std::string::npos);
  EXPECT_NE(init.error().out.find("Print vexel version and exit"), std::string::npos);

  auto preset = parse({"preset", "-h"});
  ASSERT_FALSE(preset);
  EXPECT_EQ(preset.error().out.rfind("Print a built-in configuration preset, or write it to a file\n\n"
                                     "Usage: vexel preset [OPTIONS] [NAME]\n",
                                     0),
            0u)
      << preset.error().out;
}

TEST(ParseCli, HelpGoesToStandardOutputWithStatusZero) {
  // -h, --help and help give the same top-level help with empty err and status 0, and help wins
  // over -v when both are given.
  for (auto args : {std::vector<std::string_view>{"-h"}, {"--help"}, {"help"}, {"-v", "--help"}}) {
    auto cli = parse(args);
    ASSERT_FALSE(cli);
    EXPECT_EQ(cli.error().status, 0);
    EXPECT_TRUE(cli.error().err.empty());
    EXPECT_EQ(cli.error().out.rfind("Claude Code statusline renderer\n\nUsage: vexel [OPTIONS] [COMMAND]\n", 0), 0u);
    EXPECT_NE(cli.error().out.find("Path to starship.toml config file. Bypasses automatic discovery"),
              std::string::npos);
    EXPECT_NE(cli.error().out.find("Print vexel version and exit"), std::string::npos);
  }
  // A subcommand's help is reached either as help explain or with --help after the subcommand.
  auto sub = parse({"help", "explain"});
  ASSERT_FALSE(sub);
  EXPECT_EQ(sub.error().status, 0);
  EXPECT_EQ(sub.error().out.rfind("Show each native module's current rendered value and config source\n\n"
                                  "Usage: vexel explain [OPTIONS]\n",
                                  0),
            0u);
  auto uninstall = parse({"uninstall", "--help"});
  ASSERT_FALSE(uninstall);
  EXPECT_EQ(uninstall.error().out.rfind("Remove vexel binary and settings.json entry\n", 0), 0u);
}

TEST(ParseCli, UsageErrorsGoToStandardErrorWithStatusTwo) {
  // Refused: unknown options or subcommands, and a missing or repeated option value. Also refused:
  // extra positionals, -V (only lower-case -v is accepted), an option before or on the wrong
  // subcommand, and a repeated flag. preset fails with neither a name nor --list, and when --list
  // comes with a name or an output file.
  const std::vector<std::string_view> cases[] = {{"--bogus"},
                                                 {"-x"},
                                                 {"frobnicate"},
                                                 {"--config"},
                                                 {"explain", "extra"},
                                                 {"explain", "uninstall"},
                                                 {"help", "nope"},
                                                 {"--config", "a", "--config", "b"},
                                                 {"-V"},
                                                 // The options of init and preset belong to their command.
                                                 {"--force", "init"},
                                                 {"explain", "--force"},
                                                 {"uninstall", "--preset", "plain"},
                                                 {"init", "--list"},
                                                 {"init", "plain"},
                                                 {"init", "--preset"},
                                                 {"init", "--preset="},
                                                 {"init", "--preset", "nope"},
                                                 {"init", "--preset", "plain", "--preset", "full"},
                                                 {"init", "--force", "--force"},
                                                 {"preset"},
                                                 {"preset", "nope"},
                                                 {"preset", "plain", "full"},
                                                 {"preset", "--list", "plain"},
                                                 {"preset", "--list", "-o", "x.toml"},
                                                 {"preset", "plain", "-o"},
                                                 {"preset", "plain", "--preset", "full"},
                                                 {"--network", "doctor"},
                                                 {"explain", "--network"},
                                                 {"doctor", "--network", "--network"}};
  for (const auto& args : cases) {
    auto cli = parse(args);
    ASSERT_FALSE(cli) << args[0];
    EXPECT_EQ(cli.error().status, 2) << args[0];
    EXPECT_TRUE(cli.error().out.empty());
    EXPECT_EQ(cli.error().err.rfind("error: ", 0), 0u) << cli.error().err;
    EXPECT_NE(cli.error().err.find("For more information, try '--help'."), std::string::npos);
  }

  // An unknown preset name prints the allowed names and init's usage line before the hint.
  auto unknown = parse({"init", "--preset", "nope"});
  ASSERT_FALSE(unknown);
  EXPECT_EQ(unknown.error().err,
            "error: invalid value 'nope' for '--preset <NAME>'\n"
            "  [possible values: minimal, plain, everyday, powerline, full]\n\n"
            "Usage: vexel init [OPTIONS]\n\nFor more information, try '--help'.\n");
}

// An argument is echoed with its control characters and stray bytes escaped.
TEST(ParseCli, UsageErrorsShowArgumentsHarmlessly) {
  const std::pair<std::vector<std::string_view>, std::string_view> cases[] = {
      {{"preset", "x\x1b]0;pwned\a\x1b[2J\xff"}, R"(error: invalid value 'x\x1b]0;pwned\x07\x1b[2J\xff' for '[NAME]')"},
      {{"--\xcc"}, R"(error: unexpected argument '--\xcc' found)"},
      {{"help", "\r"}, R"(error: unrecognized subcommand '\r')"},
      {{"\xe2\x80\xae"}, R"(error: unrecognized subcommand '\u{202e}')"},
  };
  // Only the first line of err, the error itself, is compared.
  for (const auto& [args, shown] : cases) {
    auto cli = parse(args);
    ASSERT_FALSE(cli);
    EXPECT_EQ(cli.error().err.substr(0, cli.error().err.find('\n')), shown);
  }
}

}  // namespace
}  // namespace vexel
