#include "commands/explain.hpp"

#include "commands/explain_hints.hpp"
#include "commands/report_text.hpp"
#include "commands/sample_session.hpp"
#include "config/discovery.hpp"
#include "log.hpp"
#include "modules/registry.hpp"
#include "platform/terminal.hpp"
#include "session/session_reader.hpp"
#include "session/transcript_cache.hpp"
#include "text/unicode.hpp"

namespace vexel {
namespace {

constexpr std::size_t k_name_width = 63;
constexpr std::size_t k_value_width = 30;
constexpr std::size_t k_config_width = 22;  // the longest label, "[vexel.context_window]"

std::string repeat(std::string_view piece, std::size_t count) {
  std::string out;
  for (std::size_t i = 0; i < count; ++i) out += piece;
  return out;
}

// At most 30 characters.
std::string fit_value(std::string_view text) { return fit_text(text, k_value_width); }

std::string row(const std::string& name, const std::string& value, const std::string& config) {
  return pad(name, k_name_width) + " " + pad(value, k_value_width) + " " + config;
}

}  // namespace

std::string build_explain_report(const Context& context, const VexelConfig& config, const ConfigSource& source,
                                 const std::vector<std::string>& notes) {
  std::vector<std::string> lines{"vexel explain — using config: " + source.display(), "",
                                 row("Module", "Value", "Config"),
                                 repeat("─", k_name_width + 1 + k_value_width + 1 + k_config_width)};
  struct Hint {
    std::string_view name;
    ExplainHint text;
  };
  std::vector<Hint> hints;
  for (std::string_view name : NATIVE_MODULE_NAMES) {
    std::string config_label = config_table_label(name, config).value_or("(default)");
    if (auto value = render_native_module(name, context, config)) {
      lines.push_back(row(std::string(name), fit_value(strip_escapes(*value)), config_label));
    } else {
      lines.push_back(row("⚠ " + std::string(name), "(empty)", config_label));
      hints.push_back({name, explain_hint(name, context, config)});
    }
  }

  if (!hints.empty()) {
    lines.push_back("");
    lines.push_back("─── Hints for modules showing (empty) " + repeat("─", 34));
    for (const Hint& hint : hints) {
      lines.push_back("");
      lines.push_back("⚠ " + std::string(hint.name));
      lines.push_back("  Error: " + hint.text.error);
      lines.push_back("  Hint:  " + hint.text.hint);
    }
  }
  if (!notes.empty()) {
    lines.push_back("");
    lines.push_back("─── Note " + repeat("─", 59));
    lines.push_back("");
    for (const std::string& note : notes) lines.push_back("i  " + note);
  }

  std::string report = lines.front();
  for (std::size_t i = 1; i < lines.size(); ++i) report += "\n" + lines[i];
  return report;
}

std::string explain_report(const std::optional<std::filesystem::path>& config_path) {
  ReportSession session = report_session("explain");
  std::optional<std::string> current_dir;
  if (session.context.workspace) current_dir = session.context.workspace->current_dir;
  DiscoveredConfig discovered = discover_config(config_path, current_dir);
  return build_explain_report(session.context, discovered.config, discovered.source, session.notes);
}

}  // namespace vexel
