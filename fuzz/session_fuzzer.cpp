// The session document Claude Code writes to standard input: read, then
// rendered by every native module and a passthrough token.
#include "config/config.hpp"
#include "modules/registry.hpp"
#include "render/line_renderer.hpp"
#include "session/context.hpp"
#include "session/session_json.hpp"
#include "support.hpp"
#include "text/unicode.hpp"

namespace {

vexel::VexelConfig g_config;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  vexel::fuzz::set_up();
  std::string every_module;
  for (std::string_view name : vexel::NATIVE_MODULE_NAMES) every_module += "$" + std::string(name) + " ";
  g_config.lines = std::vector<std::string>{every_module, "$directory $starship_prompt [x](bold)"};
  // Tables present, so the modules' own styles and formats are used too.
  g_config.context_bar.emplace().format = "[$symbol$value]($style)";
  g_config.cost.emplace().warn_threshold = 1;
  g_config.usage_limits.emplace().show_per_model = true;
  g_config.pr.emplace().hyperlink = true;
  g_config.prompt_cache.emplace().format = "{state} {remaining} {ttl}";
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view text = vexel::fuzz::text_of(data, size);
  auto context = vexel::parse_session(text);
  if (!context) {
    // Quoted in a diagnostic line: it must be as valid as the document was.
    if (vexel::is_valid_utf8(text) && !vexel::is_valid_utf8(context.error()))
      vexel::fuzz::broken("a session error is not valid UTF-8: " + context.error());
    return 0;
  }
  // Caches are written beside the transcript: only ever inside scratch.
  if (context->transcript_path) context->transcript_path = vexel::fuzz::transcript();
  vexel::render_lines(*context, g_config);
  return 0;
}
