/*
 * Renders fast mode through render_flag: the default text "fast" while the flag is on, and a debug
 * log when the flag is absent.
 */
#include "modules/fast_mode.hpp"

#include "modules/module_rendering.hpp"

namespace vexel {

std::optional<std::string> render_fast_mode(const Context& context, const VexelConfig& config) {
  return render_flag(
      config.fast_mode, context.fast_mode, "fast",
      {log::Level::debug, "vexel::modules::fast_mode", "vexel.fast_mode: fast_mode absent from context"});
}

}  // namespace vexel
