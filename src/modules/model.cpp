#include "modules/model.hpp"

namespace vexel {

std::optional<std::string> render_model(const Context&, const VexelConfig&) { return std::nullopt; }

std::optional<std::string> render_model_id(const Context&, const VexelConfig&) { return std::nullopt; }

}  // namespace vexel
