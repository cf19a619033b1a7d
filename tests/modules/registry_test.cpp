#include "modules/registry.hpp"

#include <gtest/gtest.h>

#include "log.hpp"
#include "support/fixtures.hpp"

namespace vexel {
namespace {

using test::config;
using test::session;

TEST(NativeModuleRegistry, ListsTheNamesInOrder) {
  const std::array<std::string_view, 45> expected{
      "vexel.model",
      "vexel.model.display_name",
      "vexel.model.id",
      "vexel.cost",
      "vexel.cost.total_cost_usd",
      "vexel.cost.total_duration_ms",
      "vexel.cost.total_duration",
      "vexel.cost.total_api_duration_ms",
      "vexel.cost.total_api_duration",
      "vexel.cost.total_lines_added",
      "vexel.cost.total_lines_removed",
      "vexel.context_bar",
      "vexel.context_window.used_percentage",
      "vexel.context_window.remaining_percentage",
      "vexel.context_window.size",
      "vexel.context_window.total_input_tokens",
      "vexel.context_window.total_output_tokens",
      "vexel.context_window.exceeds_200k",
      "vexel.context_window.current_usage.input_tokens",
      "vexel.context_window.current_usage.output_tokens",
      "vexel.context_window.current_usage.cache_creation_input_tokens",
      "vexel.context_window.current_usage.cache_read_input_tokens",
      "vexel.context_window.used_tokens",
      "vexel.vim",
      "vexel.vim.mode",
      "vexel.agent",
      "vexel.agent.name",
      "vexel.effort",
      "vexel.effort.level",
      "vexel.cwd",
      "vexel.session_id",
      "vexel.transcript_path",
      "vexel.version",
      "vexel.output_style",
      "vexel.workspace.current_dir",
      "vexel.workspace.project_dir",
      "vexel.usage_limits",
      "vexel.usage_limits.per_model",
      "vexel.usage_limits.opus",
      "vexel.usage_limits.sonnet",
      "vexel.usage_limits.cowork",
      "vexel.usage_limits.oauth_apps",
      "vexel.usage_limits.extra_usage",
      "vexel.peak_usage",
      "vexel.account",
  };
  EXPECT_EQ(NATIVE_MODULE_NAMES, expected);
}

TEST(NativeModuleRegistry, AliasesRenderAlike) {
  Context context = session(R"({"model": {"display_name": "Opus"}, "vim": {"mode": "NORMAL"},
      "agent": {"name": "code"}, "effort": {"level": "high"},
      "cost": {"total_duration_ms": 65000, "total_api_duration_ms": 999}})");
  VexelConfig styled = config(R"(
[vexel.model]
symbol = "M "
[vexel.vim]
style = "bold"
[vexel.agent]
format = "<$value>"
[vexel.effort]
high_style = "red"
[vexel.cost.total_duration_ms]
style = "blue"
[vexel.cost.total_api_duration]
style = "green"
)");
  const std::pair<std::string_view, std::string_view> aliases[] = {
      {"vexel.model", "vexel.model.display_name"},
      {"vexel.vim", "vexel.vim.mode"},
      {"vexel.agent", "vexel.agent.name"},
      {"vexel.effort", "vexel.effort.level"},
      {"vexel.cost.total_duration", "vexel.cost.total_duration_ms"},
      {"vexel.cost.total_api_duration", "vexel.cost.total_api_duration_ms"},
  };
  for (const auto& [name, alias] : aliases) {
    auto rendered = render_native_module(name, context, styled);
    ASSERT_TRUE(rendered) << name;
    EXPECT_EQ(rendered, render_native_module(alias, context, styled)) << alias;
  }
}

TEST(NativeModuleRegistry, UnknownNamesWarnAndRenderNothing) {
  Context context = session(R"({"model": {"display_name": "Opus"}, "workspace": {"current_dir": "/w"}})");
  for (std::string_view name :
       {"vexel.context_window", "vexel.workspace", "vexel.session", "vexel.Model", "vexel.model ", "vexel.", "model"}) {
    log::Capture capture;
    EXPECT_EQ(render_native_module(name, context, {}), std::nullopt) << name;
    ASSERT_EQ(capture.events().size(), 1u) << name;
    EXPECT_EQ(capture.events()[0].level, log::Level::warn);
    EXPECT_EQ(capture.events()[0].target, "vexel::modules");
    EXPECT_EQ(capture.events()[0].message, "vexel: unknown native module '" + std::string(name) + "' — skipping");
  }
}

TEST(NativeModuleRegistry, DisabledModulesAreSilentEvenWithoutValues) {
  VexelConfig disabled = config(R"(
[vexel.model]
disabled = true
[vexel.cost]
disabled = true
[vexel.context_bar]
disabled = true
[vexel.context_window]
disabled = true
[vexel.vim]
disabled = true
[vexel.agent]
disabled = true
[vexel.effort]
disabled = true
[vexel.session]
disabled = true
[vexel.workspace]
disabled = true
[vexel.peak_usage]
disabled = true
)");
  log::Capture capture;
  for (std::string_view name : NATIVE_MODULE_NAMES) {
    if (name.starts_with("vexel.usage_limits") || name == "vexel.account") continue;
    EXPECT_EQ(render_native_module(name, {}, disabled), std::nullopt) << name;
  }
  EXPECT_TRUE(capture.events().empty());
}

}  // namespace
}  // namespace vexel
