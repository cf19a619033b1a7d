/*
 * Renders the model's display name or identifier as plain modules that share one family style.
 * render_model_field reads the chosen Model member through a member pointer and hands it to
 * render_plain_module. model_style picks the style by searching the lowercased identifier, or the
 * display name when there is no identifier, for haiku, sonnet or opus, and otherwise uses the
 * table's style.
 */
#include "modules/model.hpp"

#include <array>
#include <string_view>

#include "modules/module_rendering.hpp"
#include "text/unicode.hpp"

namespace vexel {
namespace {

constexpr std::string_view k_target = "vexel::modules::model";

// The family style: the identifier decides whenever it is present, so both
// model tokens of one session agree.
std::optional<std::string_view> model_style(const Context& context, const std::optional<ModelConfig>& table) {
  if (!table) return std::nullopt;
  // This stays empty when the model has neither field. Empty text matches no family, so the
  // table's general style applies.
  std::string_view family_text;
  if (context.model && context.model->id) {
    family_text = *context.model->id;
  } else if (context.model && context.model->display_name) {
    family_text = *context.model->display_name;
  }
  std::string lowered = lower_for_keywords(family_text);
  const std::array<std::pair<std::string_view, const std::optional<std::string>*>, 3> families{{
      {"haiku", &table->haiku_style},
      {"sonnet", &table->sonnet_style},
      {"opus", &table->opus_style},
  }};
  for (const auto& [family, family_style] : families) {
    // This is a substring search, so a family word anywhere in the text matches. Array order
    // settles ties: text containing both "haiku" and "sonnet" resolves to haiku.
    if (lowered.find(family) == std::string::npos) continue;
    if (*family_style) return **family_style;
    break;  // the first family found decides, even without a style of its own
  }
  return table->style;
}

std::optional<std::string> render_model_field(const Context& context, const VexelConfig& config,
                                              const std::optional<std::string> Model::*field,
                                              std::string_view absent_message) {
  std::optional<std::string_view> value;
  // A missing model and a missing field both leave `value` empty. The module then logs
  // absent_message at warning level and renders nothing.
  if (context.model && (*context.model).*field) value = *((*context.model).*field);
  return render_plain_module(plain_table(config.model), value, {log::Level::warn, k_target, absent_message},
                             model_style(context, config.model));
}

}  // namespace

std::optional<std::string> render_model(const Context& context, const VexelConfig& config) {
  return render_model_field(context, config, &Model::display_name,
                            "vexel.model: model.display_name is absent — skipping");
}

std::optional<std::string> render_model_id(const Context& context, const VexelConfig& config) {
  return render_model_field(context, config, &Model::id, "vexel.model: model.id is absent — skipping");
}

}  // namespace vexel
