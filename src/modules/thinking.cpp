/*
 * Reduces the context's thinking setting to an optional flag and passes it to the shared flag
 * renderer, together with the [vexel.thinking] table and a debug message for when the setting is
 * absent.
 */
#include "modules/thinking.hpp"

#include "modules/module_rendering.hpp"

namespace vexel {

std::optional<std::string> render_thinking(const Context& context, const VexelConfig& config) {
  std::optional<bool> on;
  if (context.thinking) on = context.thinking->enabled;
  return render_flag(
      config.thinking, on, "thinking",
      {log::Level::debug, "vexel::modules::thinking", "vexel.thinking: thinking.enabled absent from context"});
}

}  // namespace vexel
