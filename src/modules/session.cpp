/*
 * Renders five session fields, all governed by the single [vexel.session] table. Each renderer
 * passes its optional value, along with a warn-level message for when that value is absent, to one
 * shared helper that applies the table and its style.
 */
#include "modules/session.hpp"

#include "modules/module_rendering.hpp"
#include "version.hpp"

namespace vexel {
namespace {

// The five session tokens share [vexel.session]: one table disables or lays out all of them.
std::optional<std::string> render_session_value(const VexelConfig& config, const std::optional<std::string>& value,
                                                std::string_view absent_message) {
  return render_plain_module(plain_table(config.session), value,
                             {log::Level::warn, "vexel::modules::session", absent_message},
                             table_style(config.session));
}

}  // namespace

std::optional<std::string> render_cwd(const Context& context, const VexelConfig& config) {
  return render_session_value(config, context.cwd, "vexel.cwd: field absent from context");
}

std::optional<std::string> render_session_id(const Context& context, const VexelConfig& config) {
  return render_session_value(config, context.session_id, "vexel.session_id: field absent from context");
}

std::optional<std::string> render_transcript_path(const Context& context, const VexelConfig& config) {
  return render_session_value(config, context.transcript_path, "vexel.transcript_path: field absent from context");
}

// The value here is always set, so an empty absent message is passed.
std::optional<std::string> render_version(const Context&, const VexelConfig& config) {
  // The program's version, not the Claude Code version the session carries.
  return render_session_value(config, std::string(k_version), {});
}

std::optional<std::string> render_output_style(const Context& context, const VexelConfig& config) {
  // name stays unset when the context has no output style, so the helper receives the same unset
  // value a missing field would give.
  std::optional<std::string> name;
  if (context.output_style) name = context.output_style->name;
  return render_session_value(config, name, "vexel.output_style: field absent from context");
}

}  // namespace vexel
