#pragma once

#include <optional>
#include <string>

#include "config/config.hpp"
#include "session/context.hpp"

namespace vexel {

/// The working directory.
std::optional<std::string> render_cwd(const Context& context, const VexelConfig& config);

/// The session identifier.
std::optional<std::string> render_session_id(const Context& context, const VexelConfig& config);

/// The transcript path.
std::optional<std::string> render_transcript_path(const Context& context, const VexelConfig& config);

/// The program's own version.
std::optional<std::string> render_version(const Context& context, const VexelConfig& config);

/// The output style name.
std::optional<std::string> render_output_style(const Context& context, const VexelConfig& config);

}  // namespace vexel
