#include "modules/session.hpp"

namespace vexel {

std::optional<std::string> render_cwd(const Context&, const VexelConfig&) { return std::nullopt; }

std::optional<std::string> render_session_id(const Context&, const VexelConfig&) { return std::nullopt; }

std::optional<std::string> render_transcript_path(const Context&, const VexelConfig&) { return std::nullopt; }

std::optional<std::string> render_version(const Context&, const VexelConfig&) { return std::nullopt; }

std::optional<std::string> render_output_style(const Context&, const VexelConfig&) { return std::nullopt; }

}  // namespace vexel
