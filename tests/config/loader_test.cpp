#include "config/loader.hpp"

#include <gtest/gtest.h>

#include "log.hpp"
#include "support/scoped_env.hpp"
#include "support/temp_dir.hpp"

namespace vexel {
namespace {

using test::ScopedEnv;
using test::TempDir;

tl::expected<VexelConfig, std::string> load_starship_text(const std::string& text) {
  TempDir dir;
  return load_starship_config(dir.write("starship.toml", text));
}

TEST(ConfigConversion, FillsEveryKindOfField) {
  auto config = load_starship_text(R"(
format = "ignored: outside [vexel]"
[vexel]
lines = ["$vexel.model", "$vexel.cost"]
[vexel.model]
label = true
opus_style = "bold purple"
[vexel.cost]
warn_threshold = 80
critical_threshold = 80.5
conversion_rate = 0.92
[vexel.cost.total_duration]
invert_threshold = true
[vexel.context_bar]
width = 0
filled_char = "##"
[vexel.context_window.used_tokens]
warn_style = "yellow"
unknown_key = [1, {a = 2}]
[vexel.usage_limits]
ttl = 0
show_per_model = true
[vexel.peak_usage]
start_hour = 99
[vexel.account]
labels = { Acme = "Work" }
[vexel.some_future_table]
x = 1
)");
  ASSERT_TRUE(config) << config.error();
  EXPECT_FALSE(config->format);
  EXPECT_EQ(config->lines, (std::vector<std::string>{"$vexel.model", "$vexel.cost"}));
  EXPECT_EQ(config->model->label, true);
  EXPECT_EQ(config->model->opus_style, "bold purple");
  EXPECT_EQ(config->cost->warn_threshold, 80.0);
  EXPECT_EQ(config->cost->critical_threshold, 80.5);
  ASSERT_TRUE(config->cost->total_duration_ms);
  EXPECT_EQ(config->cost->total_duration_ms->invert_threshold, true);
  EXPECT_EQ(config->context_bar->width, 0u);
  EXPECT_EQ(config->context_bar->filled_char, "##");
  EXPECT_EQ(config->context_window->used_tokens->warn_style, "yellow");
  EXPECT_EQ(config->usage_limits->ttl, 0u);
  EXPECT_EQ(config->peak_usage->start_hour, 99u);
  EXPECT_EQ(config->account->labels->at("Acme"), "Work");
  EXPECT_FALSE(config->vim);
}

TEST(ConfigConversion, RejectsWrongTypesAndRanges) {
  const char* cases[] = {
      "[vexel.model]\nlabel = \"yes\"",
      "[vexel.context_bar]\nwidth = -1",
      "[vexel.context_bar]\nwidth = 4294967296",
      "[vexel.usage_limits]\nttl = -5",
      "[vexel]\nlines = [\"a\", 1]",
      "[vexel]\nlines = \"a\"",
      "[vexel.account]\nlabels = { Acme = 1 }",
      "[vexel.cost]\nstyle = 1979-05-27",
      "[vexel.cost]\nwarn_threshold = \"80\"",
      "[vexel.cost.total_duration]\n[vexel.cost.total_duration_ms]",
      "[vexel.cost.total_api_duration_ms]\n[vexel.cost.total_api_duration]",
      "[vexel]\nmodel = 3",
      "vexel = 1",
      "[vexel.context_window.size]\ndisabled = \"no\"",
  };
  for (const char* text : cases) {
    auto config = load_starship_text(text);
    ASSERT_FALSE(config) << text;
    EXPECT_EQ(config.error().rfind("malformed TOML in ", 0), 0u) << config.error();
  }
  auto duplicate = load_starship_text("[vexel.cost.total_duration]\n[vexel.cost.total_duration_ms]");
  EXPECT_NE(duplicate.error().find("duplicate field `total_duration_ms`"), std::string::npos) << duplicate.error();
  auto label = load_starship_text("[vexel.model]\nlabel = \"yes\"");
  EXPECT_NE(label.error().find("line 2"), std::string::npos) << label.error();
}

TEST(ConfigConversion, AcceptsTheLooseEnds) {
  auto config = load_starship_text("[vexel]\nlines = []\n[vexel.cost]\nlabel = \"cost\"\nwarn_threshold = 80.0");
  ASSERT_TRUE(config) << config.error();
  EXPECT_TRUE(config->lines->empty());
  EXPECT_EQ(config->cost->warn_threshold, 80.0);
  auto no_vexel = load_starship_text("add_newline = false\n[character]\nsymbol = '>'");
  ASSERT_TRUE(no_vexel);
  EXPECT_FALSE(no_vexel->cost);
  EXPECT_FALSE(no_vexel->lines);
}

TEST(LoadConfig, ReportsUnreadableAndMalformedFiles) {
  TempDir dir;
  auto missing = load_starship_config(dir.path() / "nope.toml");
  ASSERT_FALSE(missing);
  EXPECT_EQ(missing.error().rfind("cannot read config file " + (dir.path() / "nope.toml").string() + ": ", 0), 0u);
  auto folder = load_dedicated_config(dir.path());
  ASSERT_FALSE(folder);
  EXPECT_EQ(folder.error().rfind("cannot read config file ", 0), 0u);
  auto not_utf8 = load_starship_config(dir.write("bad.toml", "a = \"\xff\""));
  EXPECT_EQ(not_utf8.error(),
            "cannot read config file " + (dir.path() / "bad.toml").string() + ": stream did not contain valid UTF-8");
  auto huge = load_starship_config(dir.write("huge.toml", std::string(k_max_config_bytes + 1, '#')));
  EXPECT_EQ(huge.error(), "cannot read config file " + (dir.path() / "huge.toml").string() + ": larger than " +
                              std::to_string(k_max_config_bytes) + " bytes");
  auto syntax = load_starship_config(dir.write("syntax.toml", "[vexel\n"));
  EXPECT_EQ(syntax.error().rfind("malformed TOML in " + (dir.path() / "syntax.toml").string() + ": ", 0), 0u);
}

TEST(LoadDedicatedConfig, ReadsBothForms) {
  TempDir dir;
  log::Capture capture;
  auto free = load_dedicated_config(
      dir.write("free/vexel.toml", "lines = ['$vexel.model']\nother_tool = 1\n[model]\nstyle = 'red'"));
  ASSERT_TRUE(free) << free.error();
  EXPECT_EQ(free->model->style, "red");
  auto wrapped = load_dedicated_config(dir.write("wrapped/vexel.toml", "lines = 3\n[vexel.model]\nstyle = 'blue'"));
  ASSERT_TRUE(wrapped) << wrapped.error();
  EXPECT_EQ(wrapped->model->style, "blue");
  EXPECT_FALSE(wrapped->lines);
  EXPECT_FALSE(load_dedicated_config(dir.write("scalar/vexel.toml", "vexel = 1")));

  auto debug = capture.messages(log::Level::debug);
  ASSERT_GE(debug.size(), 4u);
  EXPECT_EQ(debug[0], "loading vexel.toml in legacy wrapper-free format");
  EXPECT_EQ(debug[1], "loaded config from " + (dir.path() / "free/vexel.toml").string());
  EXPECT_EQ(debug[2], "loading vexel.toml with [vexel] section via wrapper");
  EXPECT_EQ(debug[3], "loaded config from " + (dir.path() / "wrapped/vexel.toml").string() + " (via wrapper)");
}

TEST(IsDedicatedConfigPath, ComparesTheWholeFinalComponent) {
  EXPECT_TRUE(is_dedicated_config_path("x/vexel.toml"));
  EXPECT_TRUE(is_dedicated_config_path("vexel.toml"));
  EXPECT_TRUE(is_dedicated_config_path("x/vexel.toml/"));
  EXPECT_FALSE(is_dedicated_config_path("x/Vexel.toml"));
  EXPECT_FALSE(is_dedicated_config_path("x/my-vexel.toml"));
}

}  // namespace
}  // namespace vexel
