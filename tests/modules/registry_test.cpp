/*
 * Tests the native-module registry, which maps token names such as vexel.model.id to a module
 * descriptor holding its config table name, a lookup of that table in a VexelConfig and its
 * tokens. The name list must match the enum in the schema under docs, aliases must render like
 * their longer names, unknown names warn once and render nothing, disabled tables stay silent, and
 * each absent value yields exactly one diagnostic with its module's target and level.
 */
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

// An empty configuration, so each absent-value case also runs with no tables at all.
const VexelConfig k_no_tables;

// The names editors are told of (the schema's list) are the names the registry answers, in order.
TEST(NativeModuleRegistry, ListsTheNamesTheSchemaDocumentsInOrder) {
  // VEXEL_SOURCE_DIR is a macro holding the source tree's path, so the schema is read from the
  // sources, not from the build output.
  auto schema =
      nlohmann::json::parse(test::read_text(std::filesystem::path(VEXEL_SOURCE_DIR) / "docs/vexel.schema.json"));
  std::vector<std::string> documented = schema["definitions"]["native_module"]["enum"];
  // The vector comparison fails on any reordering, not only on a missing or extra name.
  EXPECT_EQ(std::vector<std::string>(NATIVE_MODULE_NAMES.begin(), NATIVE_MODULE_NAMES.end()), documented);

  // Summing every module's tokens against the name list, with each token looked up back to its own
  // module, means no name is shared by two modules and none is left out.
  std::size_t tokens = 0;
  for (const NativeModule& module : native_modules()) {
    EXPECT_FALSE(module.tokens.empty()) << module.table;
    // Each module's table must also be a documented property of the vexel section.
    EXPECT_TRUE(schema["definitions"]["vexel"]["properties"].contains(module.table)) << module.table;
    for (const NativeToken& token : module.tokens) EXPECT_EQ(native_module_of(token.name), &module) << token.name;
    tokens += module.tokens.size();
  }
  EXPECT_EQ(tokens, NATIVE_MODULE_NAMES.size());
  // The bare context_window table name is not a token, though its subfields are.
  EXPECT_EQ(native_module_of("vexel.context_window"), nullptr);
}

// A descriptor's table name and the record it reads are the same table.
TEST(NativeModuleRegistry, EachModuleReadsTheTableItNames) {
  // For each module: no table in an empty config, a present table enabled by default, and the
  // disabled flag read from that same table; a descriptor whose lookup reads another table fails
  // here.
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
  // The session gives every aliased pair a value and each table sets a visible option, so a pair
  // reading different tables or fields would render differently.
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
    // Guards against both names rendering nothing, which would compare equal without testing
    // anything.
    ASSERT_TRUE(rendered) << name;
    EXPECT_EQ(rendered, render_native_module(alias, context, styled)) << alias;
  }
}

TEST(NativeModuleRegistry, UnknownNamesWarnAndRenderNothing) {
  Context context = session(R"({"model": {"display_name": "Opus"}, "workspace": {"current_dir": "/w"}})");
  // Names match exactly: wrong case, a trailing space, a bare prefix and a missing vexel. prefix
  // are all unknown, as are table names that have no token of their own.
  for (std::string_view name :
       {"vexel.context_window", "vexel.workspace", "vexel.session", "vexel.Model", "vexel.model ", "vexel.", "model"}) {
    log::Capture capture;
    EXPECT_EQ(render_native_module(name, context, {}), std::nullopt) << name;
    ASSERT_EQ(capture.events().size(), 1u) << name;
    EXPECT_EQ(capture.events()[0].level, log::Level::warn);
    EXPECT_EQ(capture.events()[0].target, "vexel::modules");
    // The warning quotes the name as it was given.
    EXPECT_EQ(capture.events()[0].message, "vexel: unknown native module '" + std::string(name) + "' — skipping");
  }
}

TEST(NativeModuleRegistry, DisabledModulesAreSilentEvenWithoutValues) {
  std::string tables;
  // One config with every module's table disabled, rendered against an empty session.
  for (const NativeModule& module : native_modules())
    tables += "[vexel." + std::string(module.table) + "]\ndisabled = true\n";
  VexelConfig disabled = config(tables);
  log::Capture capture;
  for (std::string_view name : NATIVE_MODULE_NAMES) {
    // Usage data is computed once per process, whatever the configuration: its own tests disable it.
    if (name.starts_with("vexel.usage_limits")) continue;
    EXPECT_EQ(render_native_module(name, {}, disabled), std::nullopt) << name;
  }
  // Disabled must be checked before the value is looked up, or an empty session would log
  // absent-value diagnostics here.
  EXPECT_TRUE(capture.events().empty());
}

// A module whose value is missing from the session shows nothing and says so
// once, with no table or with one whose format does not even use the value.
TEST(NativeModuleRegistry, AnAbsentValueGivesNothingAndItsOneDiagnostic) {
  constexpr auto warn = log::Level::warn;
  struct Case {
    std::string_view name;
    std::string_view session;
    log::Level level;
    std::string_view module;  // the module's file: its diagnostics' target
    std::string_view message;
  };
  // A window with only its size has no usage counts, so usage fields are absent while the window
  // itself is present.
  const char* const no_usage = R"({"context_window": {"context_window_size": 1000}})";
  // Effort logs at debug, the others at warn; the target's last segment is the module's file, so
  // cwd, session_id and similar fields log under session, not under their own names.
  const Case cases[] = {
      {"vexel.model", R"({"model": {"id": "claude-sonnet-4-6"}})", warn, "model",
       "vexel.model: model.display_name is absent — skipping"},
      {"vexel.model.display_name", R"({"model": {}})", warn, "model",
       "vexel.model: model.display_name is absent — skipping"},
      {"vexel.model.id", "{}", warn, "model", "vexel.model: model.id is absent — skipping"},
      {"vexel.vim", R"({"vim": {}})", warn, "vim", "vexel.vim: mode absent from context"},
      {"vexel.vim.mode", "{}", warn, "vim", "vexel.vim: mode absent from context"},
      {"vexel.agent", "{}", warn, "agent", "vexel.agent: name absent from context"},
      {"vexel.agent.name", R"({"agent": {}})", warn, "agent", "vexel.agent: name absent from context"},
      {"vexel.effort", R"({"effort": {}})", log::Level::debug, "effort",
       "vexel.effort: effort.level absent from context"},
      {"vexel.effort.level", "{}", log::Level::debug, "effort", "vexel.effort: effort.level absent from context"},
      {"vexel.cwd", "{}", warn, "session", "vexel.cwd: field absent from context"},
      {"vexel.session_id", "{}", warn, "session", "vexel.session_id: field absent from context"},
      {"vexel.transcript_path", "{}", warn, "session", "vexel.transcript_path: field absent from context"},
      {"vexel.output_style", R"({"output_style": {}})", warn, "session",
       "vexel.output_style: field absent from context"},
      {"vexel.workspace.current_dir", R"({"workspace": {"project_dir": "/p"}})", warn, "workspace",
       "vexel.workspace.current_dir: field absent from context"},
      {"vexel.workspace.current_dir", "{}", warn, "workspace",
       "vexel.workspace.current_dir: field absent from context"},
      {"vexel.workspace.project_dir", R"({"workspace": {"current_dir": "/w"}})", warn, "workspace",
       "vexel.workspace.project_dir: field absent from context"},
      {"vexel.cost", "{}", warn, "cost", "vexel.cost: total_cost_usd absent from context"},
      {"vexel.cost", R"({"cost": {"total_duration_ms": 1}})", warn, "cost",
       "vexel.cost: total_cost_usd absent from context"},
      {"vexel.cost.total_cost_usd", "{}", warn, "cost", "vexel.cost.total_cost_usd: value absent from context"},
      // Both names of a duration give the diagnostic of its first name.
      {"vexel.cost.total_duration_ms", "{}", warn, "cost", "vexel.cost.total_duration_ms: value absent from context"},
      {"vexel.cost.total_duration", R"({"cost": {}})", warn, "cost",
       "vexel.cost.total_duration_ms: value absent from context"},
      {"vexel.cost.total_api_duration_ms", "{}", warn, "cost",
       "vexel.cost.total_api_duration_ms: value absent from context"},
      {"vexel.cost.total_api_duration", "{}", warn, "cost",
       "vexel.cost.total_api_duration_ms: value absent from context"},
      {"vexel.cost.total_lines_added", "{}", warn, "cost", "vexel.cost.total_lines_added: value absent from context"},
      {"vexel.cost.total_lines_removed", "{}", warn, "cost",
       "vexel.cost.total_lines_removed: value absent from context"},
      {"vexel.context_window.used_percentage", no_usage, warn, "context_window",
       "vexel.context_window.used_percentage: value absent from context"},
      {"vexel.context_window.remaining_percentage", "{}", warn, "context_window",
       "vexel.context_window.remaining_percentage: value absent from context"},
      {"vexel.context_window.size", "{}", warn, "context_window",
       "vexel.context_window.size: context_window_size absent from context"},
      {"vexel.context_window.total_input_tokens", no_usage, warn, "context_window",
       "vexel.context_window.total_input_tokens: value absent from context"},
      {"vexel.context_window.total_output_tokens", no_usage, warn, "context_window",
       "vexel.context_window.total_output_tokens: value absent from context"},
      {"vexel.context_window.current_usage.input_tokens", no_usage, warn, "context_window",
       "vexel.context_window.current_usage.input_tokens: value absent from context"},
      {"vexel.context_window.current_usage.output_tokens", R"({"context_window": {"current_usage": {}}})", warn,
       "context_window", "vexel.context_window.current_usage.output_tokens: value absent from context"},
      {"vexel.context_window.current_usage.cache_creation_input_tokens", "{}", warn, "context_window",
       "vexel.context_window.current_usage.cache_creation_input_tokens: value absent from context"},
      {"vexel.context_window.current_usage.cache_read_input_tokens", no_usage, warn, "context_window",
       "vexel.context_window.current_usage.cache_read_input_tokens: value absent from context"},
      // Used tokens name the first of the three values they need that is missing.
      {"vexel.context_window.used_tokens", "{}", warn, "context_window",
       "vexel.context_window.used_tokens: context_window absent from context"},
      {"vexel.context_window.used_tokens", no_usage, warn, "context_window",
       "vexel.context_window.used_tokens: current_usage absent from context_window"},
      {"vexel.context_window.used_tokens", R"({"context_window": {"current_usage": {}}})", warn, "context_window",
       "vexel.context_window.used_tokens: context_window_size absent from context"},
  };
  // Formats that drop $value or use only the symbol must still render nothing when the value is
  // missing, because absence is checked before layout.
  const VexelConfig formatted = config(R"toml(
[vexel.model]
format = "model: ($value)"
[vexel.vim]
format = "vim"
[vexel.agent]
format = "agent: ($value)"
[vexel.effort]
format = "$symbol"
symbol = "E"
[vexel.session]
format = "session"
[vexel.workspace]
format = "in ($value)"
[vexel.cost]
format = "cost"
[vexel.cost.total_duration_ms]
format = "took"
[vexel.context_window]
format = "window"
)toml");
  for (const auto& c : cases) {
    // Each case runs twice, with no tables and with the formatted ones, each with a fresh capture
    // so exactly one event is expected per run.
    for (const VexelConfig* table : {&k_no_tables, &formatted}) {
      SCOPED_TRACE(std::string(c.name) + " in " + std::string(c.session) + (table == &formatted ? ", formatted" : ""));
      log::Capture capture;
      EXPECT_EQ(render_native_module(c.name, session(c.session), *table), std::nullopt);
      ASSERT_EQ(capture.events().size(), 1u);
      EXPECT_EQ(capture.events()[0].level, c.level);
      EXPECT_EQ(capture.events()[0].target, "vexel::modules::" + std::string(c.module));
      EXPECT_EQ(capture.events()[0].message, c.message);
    }
  }
}

}  // namespace
}  // namespace vexel
