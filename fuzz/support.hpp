#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

/// What every fuzz target shares: a scratch folder that is all of the file
/// system vexel may write to, and the environment that keeps it there.
namespace vexel::fuzz {

/// Sets the process up once, before any input is run (call it from
/// LLVMFuzzerInitialize):
///
/// - PATH names an empty folder of the scratch folder. vexel starts programs
///   only by name (starship, curl), looked up on PATH, so no input can start
///   one: every attempt fails as "not installed" does.
/// - HOME and CLAUDE_HOME name a scratch home (no credentials, no starship
///   configuration, no configuration of vexel's), TMPDIR a scratch folder for
///   the starship prompt's temporary configuration; USERPROFILE,
///   STARSHIP_CONFIG, VEXEL_API_BASE_URL, VEXEL_LOG and COLUMNS are unset.
/// - Diagnostics are switched off (they would only fill the fuzzer's output).
///
/// The other files vexel writes lie beside a session's transcript: targets
/// render only sessions without one or with `transcript()`, inside scratch.
/// Both claims are checked here; the process aborts if either fails.
void set_up();

/// The scratch folder (in /dev/shm when the system has it), removed when the
/// process exits normally.
const std::filesystem::path& scratch();

/// A transcript path inside the scratch folder; its caches go to scratch()/vexel.
const std::string& transcript();

/// Writes `content` to `path` whole (creating its folder), aborting on failure.
void write_file(const std::filesystem::path& path, std::string_view content);

/// The input as text.
inline std::string_view text_of(const std::uint8_t* data, std::size_t size) {
  return {reinterpret_cast<const char*>(data), size};
}

/// The fields of an input of several texts, separated by the byte 0x1F (unit
/// separator); a field the input does not reach is absent.
std::vector<std::optional<std::string_view>> fields(std::string_view input, std::size_t count);

/// Stops the process with a message: an input broke a property the target checks.
[[noreturn]] void broken(std::string_view what);

}  // namespace vexel::fuzz
