#include "passthrough/prompt_passthrough.hpp"

#include <charconv>
#include <cstdint>
#include <sstream>
#include <system_error>

#include "config/config.hpp"
#include "config/home_dir.hpp"
#include "config/toml_document.hpp"
#include "log.hpp"
#include "passthrough/output_cache.hpp"
#include "passthrough/starship_child.hpp"
#include "platform/env.hpp"
#include "platform/file.hpp"
#include "platform/path.hpp"
#include "platform/process.hpp"

namespace vexel {
namespace {

constexpr std::string_view k_target = "vexel::passthrough";
constexpr std::string_view k_cache_name = "__starship_prompt__";
constexpr std::uint16_t k_default_width = 80;

// COLUMNS as an unsigned 16-bit number: an optional "+", then digits only
// (from_chars takes no sign, blank or other prefix of its own).
std::uint16_t terminal_width() {
  std::optional<std::string> columns = platform::env_var("COLUMNS");
  if (!columns) return k_default_width;
  std::string_view digits = *columns;
  if (digits.starts_with('+')) digits.remove_prefix(1);
  std::uint16_t width = 0;
  auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), width);
  if (error != std::errc() || end != digits.data() + digits.size()) return k_default_width;
  return width;
}

// The user's starship configuration file, as starship itself would find it.
std::optional<std::filesystem::path> user_starship_config() {
  if (platform::env_var_is_set("STARSHIP_CONFIG")) {
    // Set but not valid Unicode: there is a choice, but not one we can read,
    // and the home folder's file is not the one the user picked either.
    auto named = platform::env_var("STARSHIP_CONFIG");
    if (!named) return std::nullopt;
    return platform::path_from_utf8(*named);
  }
  // An empty or relative HOME names no folder; it must not turn into the working directory.
  auto home = home_variable("HOME");
  if (!home) return std::nullopt;
  return *home / ".config" / "starship.toml";
}

// The user's configuration with the `line_break` and `character` modules
// disabled: a status line has no room for a second line or a prompt sign.
// A value under either key that is not a table is replaced by one, so the
// module is disabled whatever the user wrote there.
std::optional<std::string> prompt_config_text() {
  toml::table table;
  if (auto source = user_starship_config()) {
    if (auto text = platform::read_file(*source, k_max_config_bytes)) {
      if (auto parsed = parse_toml_document(*text)) table = std::move(*parsed);
    }
  }
  for (std::string_view key : {"line_break", "character"}) {
    if (!table[key].is_table()) table.insert_or_assign(key, toml::table{});
    table[key].as_table()->insert_or_assign("disabled", true);
  }
  // toml++ formats only to a std::ostream. This runs only when the prompt is
  // not cached, so the stream's set-up cost is never paid at start-up.
  std::ostringstream out;
  out << toml::toml_formatter(table);
  if (!out) return std::nullopt;
  return std::move(out).str();
}

// Writes the temporary starship configuration; its path, or nothing when it
// could not be written.
std::optional<std::filesystem::path> write_temp_config() {
  std::optional<std::string> text = prompt_config_text();
  if (!text) return std::nullopt;
  std::error_code error;
  std::filesystem::path folder = std::filesystem::temp_directory_path(error);
  if (error) return std::nullopt;
  // The folder is shared: a new file under a name nobody could foresee, so
  // nothing planted there in advance is ever written through.
  auto path = platform::create_temporary_file(folder, "vexel_starship_", ".toml", *text);
  if (!path) return std::nullopt;
  return std::move(*path);
}

// Deletes the temporary configuration when the child is done, however that went.
class TempFileGuard {
 public:
  explicit TempFileGuard(std::optional<std::filesystem::path> path) : m_path(std::move(path)) {}
  TempFileGuard(const TempFileGuard&) = delete;
  TempFileGuard& operator=(const TempFileGuard&) = delete;
  ~TempFileGuard() {
    if (m_path) (void)platform::remove_file(*m_path);
  }

 private:
  std::optional<std::filesystem::path> m_path;
};

}  // namespace

std::optional<std::string> render_starship_prompt(const Context& context, const VexelConfig& config) {
  if (config.starship_prompt && config.starship_prompt->is_disabled()) return std::nullopt;
  if (context.transcript_path) {
    if (auto cached = read_passthrough_cache(k_cache_name, *context.transcript_path)) return cached;
  }

  std::optional<std::string> cwd = passthrough_cwd(context);
  if (!cwd) log::warn(k_target, "starship_prompt: no CWD available — subprocess inherits vexel's cwd");

  platform::ProcessSpec child{
      .program = "starship",
      .args = {"prompt", "--status", "0", "--terminal-width", std::to_string(terminal_width())},
      .cwd = cwd ? std::optional<std::filesystem::path>(platform::path_from_utf8(*cwd)) : std::nullopt,
      .env = passthrough_env(context),
      .deadline = k_starship_deadline,
      .max_output_bytes = k_max_starship_output};
  child.env.emplace_back("STARSHIP_SHELL", "unknown");
  std::optional<std::filesystem::path> temp_config = write_temp_config();
  // Unwritten, the child reads the user's own configuration unchanged.
  if (temp_config) child.env.emplace_back("STARSHIP_CONFIG", platform::path_to_utf8(*temp_config));

  tl::expected<platform::ProcessResult, std::string> result;
  {
    TempFileGuard remove_after(temp_config);
    result = platform::run_process(child);
  }
  if (!result) return std::nullopt;
  if (!result->succeeded()) {
    log::warn(k_target, "starship prompt: subprocess exited with non-zero status" + cutoff_detail(*result, child));
    return std::nullopt;
  }

  std::optional<std::string> text = passthrough_output(result->out);
  if (text && context.transcript_path) write_passthrough_cache(k_cache_name, *context.transcript_path, *text);
  return text;
}

}  // namespace vexel
