#include "cli.hpp"

#include <gtest/gtest.h>

#include <vector>

namespace vexel {
namespace {

tl::expected<Cli, CliExit> parse(std::vector<std::string_view> args) { return parse_cli(args); }

TEST(ParseCli, AcceptsTheGlobalOptionsOnEitherSideOfTheSubcommand) {
  struct Case {
    std::vector<std::string_view> args;
    bool version;
    std::optional<std::string> config;
    std::optional<CliCommand> command;
  };
  const Case cases[] = {
      {{}, false, std::nullopt, std::nullopt},
      {{"-v"}, true, std::nullopt, std::nullopt},
      {{"--version", "explain"}, true, std::nullopt, CliCommand::explain},
      {{"explain", "-v"}, true, std::nullopt, CliCommand::explain},
      {{"--config", "a/vexel.toml", "explain"}, false, "a/vexel.toml", CliCommand::explain},
      {{"explain", "--config", "a/vexel.toml"}, false, "a/vexel.toml", CliCommand::explain},
      {{"--config=x.toml", "uninstall"}, false, "x.toml", CliCommand::uninstall},
      {{"--config", "--weird"}, false, "--weird", std::nullopt},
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

TEST(ParseCli, HelpGoesToStandardOutputWithStatusZero) {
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
  const std::vector<std::string_view> cases[] = {{"--bogus"},
                                                 {"-x"},
                                                 {"frobnicate"},
                                                 {"--config"},
                                                 {"--config", ""},
                                                 {"--config="},
                                                 {"explain", "extra"},
                                                 {"explain", "uninstall"},
                                                 {"help", "nope"},
                                                 {"--config", "a", "--config", "b"},
                                                 {"-V"}};
  for (const auto& args : cases) {
    auto cli = parse(args);
    ASSERT_FALSE(cli) << args[0];
    EXPECT_EQ(cli.error().status, 2) << args[0];
    EXPECT_TRUE(cli.error().out.empty());
    EXPECT_EQ(cli.error().err.rfind("error: ", 0), 0u) << cli.error().err;
    EXPECT_NE(cli.error().err.find("For more information, try '--help'."), std::string::npos);
  }
}

}  // namespace
}  // namespace vexel
