#include "passthrough/starship_child.hpp"

#include <array>
#include <charconv>

#include "text/unicode.hpp"

namespace vexel {
namespace {

std::string env_text(const std::optional<std::string>& text) {
  std::string out;
  if (!text) return out;
  out.reserve(text->size());
  // A NUL would end the variable early.
  for (char c : *text) {
    if (c != '\0') out += c;
  }
  return out;
}

// Shortest text that reads back as the same double, never with an exponent:
// a child script compares these with plain decimal arithmetic.
std::string env_number(const std::optional<double>& value) {
  if (!value) return {};
  // The longest fixed form of a double (the smallest subnormal) is under 330 characters.
  std::array<char, 400> buffer;
  auto [end, error] = std::to_chars(buffer.data(), buffer.data() + buffer.size(), *value, std::chars_format::fixed);
  if (error != std::errc()) return {};
  return std::string(buffer.data(), end);
}

// "2 s", "1.5 s": a deadline as shown in a warning.
std::string seconds_text(std::chrono::milliseconds duration) {
  std::string text = std::to_string(duration.count() / 1000);
  if (auto fraction = duration.count() % 1000) {
    std::string digits = std::to_string(1000 + fraction).substr(1);
    text += "." + digits.substr(0, digits.find_last_not_of('0') + 1);
  }
  return text + " s";
}

// "64 KiB", or "100 bytes" for a size that is no whole number of KiB.
std::string size_text(std::size_t bytes) {
  if (bytes != 0 && bytes % 1024 == 0) return std::to_string(bytes / 1024) + " KiB";
  return std::to_string(bytes) + " bytes";
}

}  // namespace

std::string cutoff_detail(const platform::ProcessResult& result, const platform::ProcessSpec& command) {
  switch (result.cutoff) {
    case platform::Cutoff::deadline:
      return " (killed after " + seconds_text(command.deadline) + " without finishing)";
    case platform::Cutoff::output_cap:
      return " (killed after printing more than " + size_text(command.max_output_bytes) + ")";
    case platform::Cutoff::none:
      break;
  }
  return {};
}

std::optional<std::string> passthrough_cwd(const Context& context) {
  if (context.workspace && context.workspace->current_dir) return context.workspace->current_dir;
  return context.cwd;
}

ChildEnv passthrough_env(const Context& context) {
  const Model model = context.model.value_or(Model{});
  const Cost cost = context.cost.value_or(Cost{});
  const ContextWindow window = context.context_window.value_or(ContextWindow{});
  return {
      {"VEXEL_MODEL", env_text(model.display_name)},
      {"VEXEL_MODEL_ID", env_text(model.id)},
      {"VEXEL_COST_USD", env_number(cost.total_cost_usd)},
      {"VEXEL_CONTEXT_PCT", env_number(window.used_percentage)},
      {"VEXEL_CONTEXT_REMAINING_PCT", env_number(window.remaining_percentage)},
      {"VEXEL_VIM_MODE", env_text(context.vim.value_or(Vim{}).mode)},
      {"VEXEL_AGENT_NAME", env_text(context.agent.value_or(Agent{}).name)},
      {"VEXEL_SESSION_ID", env_text(context.session_id)},
      {"VEXEL_CWD", env_text(passthrough_cwd(context))},
  };
}

std::optional<std::string> passthrough_output(std::string_view raw) {
  std::string text = utf8_lossy(raw);
  std::size_t end = text.find_last_not_of("\r\n");
  text.resize(end == std::string::npos ? 0 : end + 1);
  if (text.empty()) return std::nullopt;
  return text;
}

}  // namespace vexel
