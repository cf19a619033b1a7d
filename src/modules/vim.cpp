#include "modules/vim.hpp"

#include "modules/module_rendering.hpp"

namespace vexel {

std::optional<std::string> render_vim(const Context& context, const VexelConfig& config) {
  std::optional<std::string_view> mode;
  if (context.vim && context.vim->mode) mode = *context.vim->mode;
  // The mode never picks the style: `normal_style` and `insert_style` are read but have no effect.
  return render_plain_module(plain_table(config.vim), mode,
                             {log::Level::warn, "vexel::modules::vim", "vexel.vim: mode absent from context"},
                             table_style(config.vim));
}

}  // namespace vexel
