/*
 * Measures how long each module token of the configured status line takes to render, and prints
 * the result as a table. run_timings takes the session (piped or sample) and loads either the
 * --config file or a discovered configuration. It then walks each line template's tokens and times
 * render_line_token on the steady clock. A probe taken before each render and checked after it
 * labels where the text came from. timings_report sorts the rows costliest first and adds the
 * total and the start-up share; session notes follow.
 */
#include "commands/timings.hpp"

#include <algorithm>
#include <cstdio>

#include "account/network_budget.hpp"
#include "commands/report_text.hpp"
#include "commands/sample_session.hpp"
#include "config/discovery.hpp"
#include "config/loader.hpp"
#include "log.hpp"
#include "passthrough/output_cache.hpp"
#include "platform/path.hpp"
#include "render/format.hpp"
#include "render/line_renderer.hpp"

namespace vexel {
namespace {

using Clock = std::chrono::steady_clock;

// Column widths: the time is right-aligned in 12 columns, the source padded to 18, and the preview
// fitted to 40.
constexpr std::size_t k_time_width = 12;
constexpr std::size_t k_source_width = 18;
constexpr std::size_t k_preview_width = 40;

std::string milliseconds_text(std::chrono::nanoseconds time) {
  char text[32];
  // Nanoseconds over 1e6 with three decimals, for example 1234567 ns gives "1.235 ms".
  std::snprintf(text, sizeof text, "%.3f ms", static_cast<double>(time.count()) / 1e6);
  return text;
}

std::string right_aligned(const std::string& text, std::size_t width) {
  // Text at least as wide as the column comes back unchanged, never cut; "1.235 ms" (8 characters)
  // in width 12 gets 4 leading spaces.
  return text.size() < width ? std::string(width - text.size(), ' ') + text : text;
}

// Where a token's text comes from, as far as can be told around its render
// without reaching into it: the normal render pays nothing for the telling.
struct SourceProbe {
  std::string before;        ///< what is known before the render
  bool network_idle = true;  ///< the render's network time was untouched before it
};

// Kinds are checked before names: starship and passthrough tokens by kind, then usage and account
// tokens by prefix; everything else stays "native".
SourceProbe probe_before(const LineToken& token, const Context& context) {
  using Kind = LineToken::Kind;
  // Records whether the process's network budget was still unstarted, so source_after can tell if
  // this very render started it.
  SourceProbe probe{"native", !process_network_budget().started()};
  if (token.kind == Kind::starship_prompt) {
    probe.before = "starship run";
  } else if (token.kind == Kind::passthrough) {
    // A passthrough counts as cached only when the session names a transcript and its cache entry
    // can be read.
    bool cached = context.transcript_path && read_passthrough_cache(token.text, *context.transcript_path);
    probe.before = cached ? "passthrough cache" : "starship run";
  } else if (token.text.starts_with("vexel.usage_limits")) {
    probe.before = "usage cache";
  } else if (token.text.starts_with("vexel.account")) {
    probe.before = "profile cache";
  }
  return probe;
}

std::string source_after(const SourceProbe& probe) {
  // The first render that used the network time asked the account service
  // (or waited for another vexel that did).
  if (probe.network_idle && process_network_budget().started()) return "network";
  // Otherwise the guess made before the render stands.
  return probe.before;
}

}  // namespace

std::string timings_report(std::vector<TokenTiming> tokens, std::chrono::nanoseconds startup,
                           std::chrono::nanoseconds total, const std::string& config_shown) {
  // Stable, so tokens with equal times keep their template order.
  std::stable_sort(tokens.begin(), tokens.end(),
                   [](const TokenTiming& a, const TokenTiming& b) { return a.time > b.time; });
  // At least 5, the width of the "Token" header.
  std::size_t token_width = 5;
  for (const auto& token : tokens) token_width = std::max(token_width, token.token.size());

  std::string report = "vexel timings — using config: " + config_shown + "\n\n";
  auto row = [&](const std::string& token, const std::string& time, const std::string& source,
                 const std::string& text) {
    std::string line = pad(token, token_width) + " " + right_aligned(time, k_time_width) + "  " +
                       pad(source, k_source_width) + " " + text;
    while (line.ends_with(' ')) line.pop_back();
    report += line + "\n";
  };
  row("Token", "Time", "Source", "Output");
  for (const auto& token : tokens)
    row(token.token, milliseconds_text(token.time), token.source, fit_text(strip_escapes(token.text), k_preview_width));

  // A zero total gives 0% rather than a division by zero; 2 ms of start-up in 8 ms total prints
  // "25%".
  const double share = total.count() > 0 ? 100.0 * static_cast<double>(startup.count()) / total.count() : 0.0;
  char share_text[16];
  std::snprintf(share_text, sizeof share_text, "%.0f%%", share);
  report += "\nTotal " + milliseconds_text(total) + ", of which start-up (session and configuration) " +
            milliseconds_text(startup) + " (" + share_text + ")";
  return report;
}

TimingsOutcome run_timings(const std::optional<std::filesystem::path>& config_path) {
  // Taken before the session is read, so start-up includes reading standard input.
  const Clock::time_point started = Clock::now();
  ReportSession session = report_session("timings");
  VexelConfig config;
  std::string config_shown;
  if (config_path) {
    auto loaded = load_config_file(*config_path);
    if (!loaded) {
      log::error("vexel", "vexel: failed to load config: " + loaded.error());
      // A failed --config load prints nothing and ends with status 1.
      return {{}, 1};
    }
    config = std::move(*loaded);
    config_shown = platform::path_to_utf8(*config_path);
  } else {
    std::optional<std::string> current_dir;
    // Discovery searches from the session's working folder when the session has one.
    if (session.context.workspace) current_dir = session.context.workspace->current_dir;
    DiscoveredConfig discovered = discover_config(std::nullopt, current_dir);
    config = std::move(discovered.config);
    config_shown = discovered.source.display();
  }
  // Splits start-up (session and configuration) from the rendering that follows.
  const Clock::time_point rendering = Clock::now();

  reset_template_work();
  std::vector<TokenTiming> tokens;
  for (const std::string& line_template : line_templates(config)) {
    for_each_line_token(line_template, [&](const LineToken& token) {
      // Plain text and styled groups are skipped; they are neither timed nor counted.
      if (token.kind == LineToken::Kind::text || token.kind == LineToken::Kind::styled_group) return true;
      // Well past what a status line renders; the rest would only repeat.
      if (tokens.size() >= k_max_status_modules) return false;
      SourceProbe probe = probe_before(token, session.context);
      const Clock::time_point begin = Clock::now();
      std::string text = render_line_token(token, session.context, config);
      const Clock::time_point end = Clock::now();
      const std::string written =
          token.kind == LineToken::Kind::starship_prompt ? "$starship_prompt" : "$" + token.text;
      // source_after is evaluated after the render, so it sees whether the render started the
      // network budget.
      tokens.push_back({written, end - begin, source_after(probe), std::move(text)});
      return true;
    });
  }
  const Clock::time_point finished = Clock::now();
  std::string report = timings_report(std::move(tokens), rendering - started, finished - started, config_shown);
  // Each note follows a blank line and starts with "i  ".
  for (const std::string& note : session.notes) report += "\n\ni  " + note;
  return {report + "\n", 0};
}

}  // namespace vexel
