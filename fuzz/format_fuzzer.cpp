// The module format language and line templates, checked against the
// quadratic scanners they replaced (fuzz/reference.hpp): the same output, to
// the byte, for every input. Input: template, value, symbol and style,
// separated by 0x1F; a field the input does not reach is absent.
#include "modules/usage_limits.hpp"
#include "reference.hpp"
#include "render/format.hpp"
#include "render/line_renderer.hpp"
#include "support.hpp"

namespace {

constexpr std::uint64_t k_now = 1738332000;
constexpr vexel::platform::TimeZone k_zone = vexel::platform::fixed_zone(0);

// A usage template filled the previous way: each placeholder in place, in order.
std::string filled_as_before(std::string_view format, double pct, std::optional<std::uint64_t> reset) {
  std::string text(format);
  for (std::string_view placeholder : {"{pct}", "{remaining}", "{reset}", "{reset_at}", "{pace}"}) {
    std::string value = vexel::render_window_text(pct, reset, 18000, placeholder, k_now, k_zone);
    vexel::fuzz::reference::replace_all(text, placeholder, value);
  }
  return text;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  vexel::fuzz::set_up();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  vexel::reset_template_work();  // every input is a render of its own
  auto parts = vexel::fuzz::fields(vexel::fuzz::text_of(data, size), 4);
  std::string_view format = *parts[0];
  auto value = parts[1], symbol = parts[2], style = parts[3];

  // The same text, or nothing where the reference outgrows the output bound.
  std::string expected = vexel::fuzz::reference::render_format(format, value, symbol, style);
  if (expected.size() > vexel::k_max_format_output) expected.clear();
  if (vexel::render_format(format, value, symbol, style) != expected)
    vexel::fuzz::broken("render_format differs from the reference");
  if (vexel::tokenize_line(format) != vexel::fuzz::reference::tokenize_line(format))
    vexel::fuzz::broken("tokenize_line differs from the reference");
  double pct = static_cast<double>(size % 150);
  std::optional<std::uint64_t> reset = size % 3 == 0 ? std::nullopt : std::optional<std::uint64_t>(k_now + size * 97);
  if (vexel::render_window_text(pct, reset, 18000, format, k_now, k_zone) != filled_as_before(format, pct, reset))
    vexel::fuzz::broken("render_window_text differs from the reference");

  vexel::SubfieldConfig sub;
  sub.format = std::string(format);
  if (symbol) sub.symbol = std::string(*symbol);
  if (style) sub.style = sub.warn_style = sub.critical_style = std::string(*style);
  sub.warn_threshold = 20;
  sub.critical_threshold = 100;
  vexel::render_styled_value(value.value_or(""), pct, &sub, nullptr);
  // Rendering whole lines (modules, starship tokens) is the config target's:
  // here it would spend most of the time failing to start starship.
  return 0;
}
