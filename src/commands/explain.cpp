/*
 * Builds the text of the explain report: a header naming the configuration source, one table row
 * per listed native module with its rendered value and configuration table label, then a hints
 * section for modules that rendered nothing and a notes section. explain_report takes the session
 * from report_session, finds the configuration from the session's current folder, builds the
 * table, then appends the layout section sized by COLUMNS. Each line is passed through
 * visible_text before lines are joined.
 */
#include "commands/explain.hpp"

#include "commands/explain_hints.hpp"
#include "commands/explain_layout.hpp"
#include "commands/report_text.hpp"
#include "commands/sample_session.hpp"
#include "config/discovery.hpp"
#include "log.hpp"
#include "modules/registry.hpp"
#include "platform/env.hpp"
#include "platform/terminal.hpp"
#include "session/session_reader.hpp"
#include "session/transcript_cache.hpp"
#include "text/unicode.hpp"
#include "text/visible_text.hpp"

namespace vexel {
namespace {

// The rule under the column heading spans all three columns plus the two separating spaces: 63 + 1
// + 30 + 1 + 22 = 117 repetitions of "─".
constexpr std::size_t k_name_width = 63;
constexpr std::size_t k_value_width = 30;
constexpr std::size_t k_config_width = 22;  // the longest label, "[vexel.context_window]"

// Repeats by count of pieces, not bytes, so a multi-byte "─" yields count visible characters; a
// count of zero gives an empty string.
std::string repeat(std::string_view piece, std::size_t count) {
  std::string out;
  for (std::size_t i = 0; i < count; ++i) out += piece;
  return out;
}

// At most 30 characters.
std::string fit_value(std::string_view text) { return fit_text(text, k_value_width); }

// Only name and value are padded; the config label is the last column and left as it is.
std::string row(const std::string& name, const std::string& value, const std::string& config) {
  return pad(name, k_name_width) + " " + pad(value, k_value_width) + " " + config;
}

// Whether a line template of `config` names the token `name`: "$" and the
// name, ended where the line language ends a name.
bool names_token(const VexelConfig& config, std::string_view name) {
  // Scans every occurrence of "$name" and accepts one only when followed by end of line,
  // whitespace, '$' or '['; so "$git" does not match inside "$git_branch", since '_' is not in
  // that set.
  auto in = [&](std::string_view line) {
    const std::string token = "$" + std::string(name);
    for (auto at = line.find(token); at != std::string_view::npos; at = line.find(token, at + 1)) {
      std::size_t end = at + token.size();
      if (end == line.size() || std::string_view(" \t\n\v\f\r$[").find(line[end]) != std::string_view::npos)
        return true;
    }
    return false;
  };
  // Either template source may be absent; format is checked before lines.
  if (config.format && in(*config.format)) return true;
  if (config.lines)
    for (const std::string& line : *config.lines)
      if (in(line)) return true;
  return false;
}

// Modules added later are listed only where a configuration asks for them,
// so that the report of an existing configuration reads as before.
bool listed(std::string_view name, const VexelConfig& config) {
  // A name the registry does not know is listed, as is any module marked to be listed always.
  const NativeModule* module = native_module_of(name);
  if (!module || module->explain_listing == ExplainListing::always) return true;
  if (module->table_in(config)) return true;
  // Otherwise a module is listed when any of its tokens appears in a line template.
  for (const NativeToken& token : module->tokens)
    if (names_token(config, token.name)) return true;
  return false;
}
}  // namespace

std::string build_explain_report(const Context& context, const VexelConfig& config, const ConfigSource& source,
                                 const std::vector<std::string>& notes) {
  std::vector<std::string> lines{"vexel explain — using config: " + source.display(), "",
                                 row("Module", "Value", "Config"),
                                 repeat("─", k_name_width + 1 + k_value_width + 1 + k_config_width)};
  // Hints are gathered during the table pass and printed after it, in the order of
  // NATIVE_MODULE_NAMES.
  struct Hint {
    std::string_view name;
    ExplainHint text;
  };
  std::vector<Hint> hints;
  for (std::string_view name : NATIVE_MODULE_NAMES) {
    if (!listed(name, config)) continue;
    std::string config_label = config_table_label(name, config).value_or("(default)");
    // A module that renders nothing gets a warning-marked row and a hint entry.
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

  // Paths, values and hints echo the session and the files: none may act on the terminal.
  std::string report = visible_text(lines.front());
  // Lines are joined with "\n" between them, so the report has no trailing newline.
  for (std::size_t i = 1; i < lines.size(); ++i) report += "\n" + visible_text(lines[i]);
  return report;
}

std::string explain_report(const std::optional<std::filesystem::path>& config_path) {
  ReportSession session = report_session("explain");
  std::optional<std::string> current_dir;
  // Without a workspace, discover_config gets no current folder to search from.
  if (session.context.workspace) current_dir = session.context.workspace->current_dir;
  DiscoveredConfig discovered = discover_config(config_path, current_dir);
  std::string report = build_explain_report(session.context, discovered.config, discovered.source, session.notes);
  // COLUMNS is passed through unparsed and may be absent.
  std::optional<std::string> columns = platform::env_var("COLUMNS");
  for (const std::string& line : explain_layout_section(session.context, discovered.config, columns))
    report += "\n" + line;
  return report;
}

}  // namespace vexel
