// Configuration text, as a found vexel.toml or starship.toml: loaded in both
// forms, then rendered and explained on a fixed session.
#include "commands/explain.hpp"
#include "config/config.hpp"
#include "config/discovery.hpp"
#include "config/loader.hpp"
#include "render/line_renderer.hpp"
#include "session/context.hpp"
#include "session/session_json.hpp"
#include "support.hpp"

namespace {

// Parsed once at start. Every input renders against this document, with both rate-limit windows,
// vim, agent and effort set.
constexpr std::string_view k_session = R"({
  "cwd": "/p", "session_id": "s", "version": "2.0.31", "exceeds_200k_tokens": true,
  "model": {"id": "claude-opus-4-1", "display_name": "Opus"},
  "workspace": {"current_dir": "/p", "project_dir": "/p"},
  "output_style": {"name": "default"},
  "cost": {"total_cost_usd": 1.2847, "total_duration_ms": 754000, "total_api_duration_ms": 212000,
           "total_lines_added": 184, "total_lines_removed": 37},
  "context_window": {"total_input_tokens": 84210, "total_output_tokens": 9120, "context_window_size": 200000,
                     "used_percentage": 42.0, "remaining_percentage": 58.0,
                     "current_usage": {"input_tokens": 2400, "output_tokens": 880,
                                       "cache_creation_input_tokens": 6100, "cache_read_input_tokens": 75500}},
  "vim": {"mode": "INSERT"}, "agent": {"name": "code"}, "effort": {"level": "high"},
  "rate_limits": {"five_hour": {"used_percentage": 37.4, "resets_at": 1738332000},
                  "seven_day": {"used_percentage": 12.6, "resets_at": 1738900000}}
})";

// Filled in LLVMFuzzerInitialize and only read after that, so every input sees the same session.
vexel::Context g_session;

void render(const tl::expected<vexel::VexelConfig, std::string>& config, const vexel::ConfigSource& source) {
  // A configuration that fails to load has only its loader exercised: there is nothing to render.
  if (!config) return;
  vexel::render_lines(g_session, *config);
  vexel::build_explain_report(g_session, *config, source, {});
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  vexel::fuzz::set_up();
  auto session = vexel::parse_session(k_session);
  // broken aborts, so the fuzzer never runs against an empty context.
  if (!session) vexel::fuzz::broken("the fixed session does not read: " + session.error());
  g_session = std::move(*session);
  // Caches written while rendering go beside this transcript, inside the scratch folder.
  g_session.transcript_path = vexel::fuzz::transcript();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // The same path for every input; write_file truncates it, so no earlier input's bytes remain.
  const std::filesystem::path file = vexel::fuzz::scratch() / "project" / "vexel.toml";
  vexel::fuzz::write_file(file, vexel::fuzz::text_of(data, size));
  // The same bytes are loaded as a dedicated vexel.toml and as a starship.toml. Each is explained
  // with its own source kind.
  render(vexel::load_dedicated_config(file), {vexel::ConfigSource::Kind::dedicated, file});
  render(vexel::load_starship_config(file), {vexel::ConfigSource::Kind::project_local, file});
  return 0;
}
