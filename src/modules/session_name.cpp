/*
 * Renders the session's name through a template with one {name} placeholder, or nothing when
 * [vexel.session_name] disables it or no name was sent; the latter is logged at debug level.
 */
#include "modules/session_name.hpp"

#include "modules/module_rendering.hpp"

namespace vexel {

std::optional<std::string> render_session_name(const Context& context, const VexelConfig& config) {
  const auto& table = config.session_name;
  if (table && table->is_disabled()) return std::nullopt;
  if (!context.session_name) {
    log::debug("vexel::modules::session_name", "vexel.session_name: session_name absent from context");
    return std::nullopt;
  }
  const Placeholder placeholders[] = {{"name", *context.session_name}};
  return render_template(template_text(table, "{name}"), placeholders);
}

}  // namespace vexel
