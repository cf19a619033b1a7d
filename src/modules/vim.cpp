#include "modules/vim.hpp"

namespace vexel {

std::optional<std::string> render_vim(const Context&, const VexelConfig&) { return std::nullopt; }

}  // namespace vexel
