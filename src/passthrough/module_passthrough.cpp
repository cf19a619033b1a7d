#include "passthrough/module_passthrough.hpp"

#include "log.hpp"
#include "passthrough/output_cache.hpp"
#include "passthrough/starship_child.hpp"
#include "platform/path.hpp"
#include "platform/process.hpp"

namespace vexel {
namespace {

constexpr std::string_view k_target = "vexel::passthrough";

}  // namespace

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
