#pragma once

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

/// `vexel timings`: where a render's time goes.
namespace vexel {

/// One module token's share of a render.
struct TokenTiming {
  std::string token;  ///< as written in the template, such as "$vexel.model"
  std::chrono::nanoseconds time{};
  std::string source;  ///< where its text came from, such as "network"
  std::string text;    ///< what it rendered
};

/// The report: the tokens costliest first (template order among equals), each
/// with its time, source and a short preview of its text without escapes,
/// then the total and the start-up's share of it.
std::string timings_report(std::vector<TokenTiming> tokens, std::chrono::nanoseconds startup,
                           std::chrono::nanoseconds total, const std::string& config_shown);

/// What the command prints and how it ends.
struct TimingsOutcome {
  std::string out;
  int status = 0;
};

/// Renders the configuration once, as a render would (`config_path` as
/// `--config`, else the one discovered), on the session piped on standard
/// input or else the sample session, timing each module token on the
/// monotonic clock. A `--config` file that cannot be loaded ends with status 1
/// after an error, as a render does.
TimingsOutcome run_timings(const std::optional<std::filesystem::path>& config_path);

}  // namespace vexel
