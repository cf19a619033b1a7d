#include "modules/registry.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <nlohmann/json.hpp>

#include "log.hpp"
#include "support/fixtures.hpp"
#include "support/temp_dir.hpp"

namespace vexel {
namespace {

using test::config;
using test::session;

// The names editors are told of (the schema's list) are the names the registry answers, in order.
TEST(NativeModuleRegistry, ListsTheNamesTheSchemaDocumentsInOrder) {
  auto schema =
      nlohmann::json::parse(test::read_text(std::filesystem::path(VEXEL_SOURCE_DIR) / "docs/vexel.schema.json"));
  std::vector<std::string> documented = schema["definitions"]["native_module"]["enum"];
  EXPECT_EQ(std::vector<std::string>(NATIVE_MODULE_NAMES.begin(), NATIVE_MODULE_NAMES.end()), documented);

  std::size_t tokens = 0;
  for (const NativeModule& module : native_modules()) {
    EXPECT_FALSE(module.tokens.empty()) << module.table;
    EXPECT_TRUE(schema["definitions"]["vexel"]["properties"].contains(module.table)) << module.table;
    for (const NativeToken& token : module.tokens) EXPECT_EQ(native_module_of(token.name), &module) << token.name;
    tokens += module.tokens.size();
  }
  EXPECT_EQ(tokens, NATIVE_MODULE_NAMES.size());
  EXPECT_EQ(native_module_of("vexel.context_window"), nullptr);
}

// A descriptor's table name and the record it reads are the same table.
TEST(NativeModuleRegistry, EachModuleReadsTheTableItNames) {
  for (const NativeModule& module : native_modules()) {
    SCOPED_TRACE(module.table);
    std::string header = "[vexel." + std::string(module.table) + "]\n";
    EXPECT_EQ(module.table_in({}), nullptr);
    VexelConfig present = config(header);
    const DisabledKey* table = module.table_in(present);
    ASSERT_NE(table, nullptr);
    EXPECT_FALSE(table->is_disabled());
    VexelConfig disabled = config(header + "disabled = true\n");
    table = module.table_in(disabled);
    ASSERT_NE(table, nullptr);
    EXPECT_TRUE(table->is_disabled());
  }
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
  std::string tables;
  for (const NativeModule& module : native_modules())
    tables += "[vexel." + std::string(module.table) + "]\ndisabled = true\n";
  VexelConfig disabled = config(tables);
  log::Capture capture;
  for (std::string_view name : NATIVE_MODULE_NAMES) {
    // Usage data is computed once per process, whatever the configuration: its own tests disable it.
    if (name.starts_with("vexel.usage_limits")) continue;
    EXPECT_EQ(render_native_module(name, {}, disabled), std::nullopt) << name;
  }
  EXPECT_TRUE(capture.events().empty());
}

}  // namespace
}  // namespace vexel
