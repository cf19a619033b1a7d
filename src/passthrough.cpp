#include "passthrough.hpp"

#include <array>
#include <charconv>

#include "cache.hpp"
#include "log.hpp"
#include "platform/file.hpp"
#include "platform/path.hpp"
#include "platform/process.hpp"
#include "unicode.hpp"

namespace vexel {
namespace {

constexpr std::string_view k_target = "vexel::passthrough";
constexpr auto k_cache_lifetime = std::chrono::seconds(5);

// The module name as it may appear in a file name. A platform whose path
// separators include other characters (Windows: "\") replaces them here too,
// so a cache file never leaves the "vexel" folder ("$a\..\..\x" is a token).
std::string cache_file_name_part(std::string_view name) {
  std::string out(name);
  for (char& c : out) {
    if (platform::is_path_separator(c) || c == ' ') c = '_';
  }
  return out;
}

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

std::optional<std::filesystem::path> passthrough_cache_path(std::string_view name, std::string_view transcript_path) {
  if (name.find('\0') != std::string_view::npos) return std::nullopt;
  return transcript_cache_file(transcript_path, "-starship-" + cache_file_name_part(name));
}

std::optional<std::string> read_passthrough_cache(std::string_view name, std::string_view transcript_path,
                                                  std::chrono::system_clock::time_point now) {
  auto path = passthrough_cache_path(name, transcript_path);
  if (!path) return std::nullopt;
  auto info = platform::file_info(*path);
  if (!info || !info->modified) return std::nullopt;
  // A time in the future says nothing about freshness (clock change, copied file).
  if (*info->modified > now || now - *info->modified >= k_cache_lifetime) return std::nullopt;
  auto text = platform::read_file(*path, k_max_cache_bytes);
  if (!text || !is_valid_utf8(*text)) return std::nullopt;
  return std::move(*text);
}

void write_passthrough_cache(std::string_view name, std::string_view transcript_path, std::string_view text) {
  if (auto path = passthrough_cache_path(name, transcript_path)) write_cache_file(*path, text);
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

std::optional<std::string> render_passthrough(std::string_view name, const Context& context) {
  if (context.transcript_path) {
    if (auto cached = read_passthrough_cache(name, *context.transcript_path)) return cached;
  }

  std::optional<std::string> cwd = passthrough_cwd(context);
  if (!cwd) {
    log::warn(k_target,
              "passthrough: no CWD available for `" + std::string(name) + "` — subprocess inherits vexel's cwd");
  }
  // An argument cannot carry a NUL, so no program can be asked for such a name.
  if (name.find('\0') != std::string_view::npos) return std::nullopt;

  const platform::ProcessSpec child{
      .program = "starship",
      .args = {"module", std::string(name)},
      .cwd = cwd ? std::optional<std::filesystem::path>(platform::path_from_utf8(*cwd)) : std::nullopt,
      .env = passthrough_env(context),
      .deadline = k_starship_deadline,
      .max_output_bytes = k_max_starship_output};
  auto result = platform::run_process(child);
  // Not installed (or not startable) is an ordinary set-up: the token is just empty.
  if (!result) return std::nullopt;
  // Stuck, stopped or flooding is a failure like any other: nothing shown, nothing cached.
  if (!result->succeeded()) {
    log::warn(k_target, "passthrough: `starship module " + std::string(name) + "` exited with non-zero status" +
                            cutoff_detail(*result, child));
    return std::nullopt;
  }

  std::optional<std::string> text = passthrough_output(result->out);
  if (text && context.transcript_path) write_passthrough_cache(name, *context.transcript_path, *text);
  return text;
}

}  // namespace vexel
