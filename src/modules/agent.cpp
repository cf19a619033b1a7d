/*
 * Renders the agent name from the context as a plain module in the agent table's style, handing
 * over a warning-level message for when the agent or its name is absent.
 */
#include "modules/agent.hpp"

#include "modules/module_rendering.hpp"

namespace vexel {

std::optional<std::string> render_agent(const Context& context, const VexelConfig& config) {
  std::optional<std::string_view> name;
  if (context.agent && context.agent->name) name = *context.agent->name;
  return render_plain_module(plain_table(config.agent), name,
                             {log::Level::warn, "vexel::modules::agent", "vexel.agent: name absent from context"},
                             table_style(config.agent));
}

}  // namespace vexel
