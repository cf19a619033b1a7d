/*
 * Builds test inputs: a parsed session Context, a path quoted as a JSON string, and a
 * configuration loaded from a temporary starship.toml. A bad input fails the test with the error
 * and the input, and a default value is returned so the test can go on.
 */
#include "support/fixtures.hpp"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "config/loader.hpp"
#include "log.hpp"
#include "session/session_json.hpp"
#include "support/temp_dir.hpp"

namespace vexel::test {

Context session(std::string_view json) {
  auto parsed = parse_session(json);
  EXPECT_TRUE(parsed) << (parsed ? "" : parsed.error()) << "\n" << json;
  return parsed.value_or(Context{});
}

// nlohmann::json escapes backslashes and quotes, so Windows paths stay valid inside a document.
std::string json_string(std::string_view text) { return nlohmann::json(text).dump(); }

VexelConfig config(std::string_view toml) {
  log::Capture loading;  // keeps the loader's own events out of the test's capture
  TempDir dir;
  auto loaded = load_starship_config(dir.write("starship.toml", toml));
  EXPECT_TRUE(loaded) << (loaded ? "" : loaded.error()) << "\n" << toml;
  return loaded.value_or(VexelConfig{});
}

}  // namespace vexel::test
