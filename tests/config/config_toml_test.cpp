// The reader's own list of keys, checked against what the reader does and
// against the JSON Schema editors use (docs/vexel.schema.json).
#include "config/config_toml.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <nlohmann/json.hpp>
#include <set>
#include <string>

#include "config/config.hpp"
#include "config/loader.hpp"
#include "log.hpp"
#include "support/temp_dir.hpp"

namespace vexel {
namespace {

namespace fs = std::filesystem;
using Json = nlohmann::json;

std::map<std::string, ConfigValueType> known_keys() {
  std::map<std::string, ConfigValueType> keys;
  // Maps each listed key path to its type. A path listed twice fails the emplace check and keeps
  // its first type.
  for (const ConfigKey& key : known_config_keys()) EXPECT_TRUE(keys.emplace(key.path, key.type).second) << key.path;
  return keys;
}

// A TOML value of `type`, or one of another type that the reader must refuse.
std::string toml_value(ConfigValueType type, bool right) {
  // Each wrong value is close to the right one. 4294967296 is one past the largest u32, 5.0 is a
  // TOML float where an integer is wanted, and -1 is below any u64. A list or map with one item of
  // the wrong type must be refused as a whole.
  switch (type) {
    case ConfigValueType::text:
      return right ? "\"x\"" : "1";
    case ConfigValueType::boolean:
      return right ? "true" : "\"true\"";
    case ConfigValueType::number:
      return right ? "80" : "\"80\"";
    case ConfigValueType::integer:
      return right ? "-5" : "5.0";
    case ConfigValueType::width:
      return right ? "80" : "true";
    case ConfigValueType::u32:
      return right ? "4294967295" : "4294967296";
    case ConfigValueType::u64:
      return right ? "0" : "-1";
    case ConfigValueType::text_list:
      return right ? "[\"a\"]" : "[\"a\", 1]";
    case ConfigValueType::text_map:
      return right ? "{ a = \"b\" }" : "{ a = 1 }";
    case ConfigValueType::integer_map:
      return right ? "{ a = -1 }" : "{ a = \"1\" }";
    case ConfigValueType::table:
      return right ? "{}" : "[]";
  }
  // Reached only for a value outside the enumerators handled above.
  return {};
}

// Every key listed is one the reader fills, with the type listed: a value of
// that type loads and a value of another is refused, naming the key.
TEST(KnownConfigKeys, AreTheKeysTheReaderFillsWithTheirTypes) {
  auto keys = known_keys();
  EXPECT_EQ(keys.at("lines"), ConfigValueType::text_list);
  EXPECT_EQ(keys.at("cost.total_duration"), ConfigValueType::table) << "alternative names are listed too";
  EXPECT_EQ(keys.at("cost.total_duration.invert_threshold"), ConfigValueType::boolean);
  EXPECT_EQ(keys.at("context_window.used_tokens.critical_threshold"), ConfigValueType::number);
  EXPECT_EQ(keys.at("account.labels"), ConfigValueType::text_map);
  EXPECT_EQ(keys.at("cost.total_duration.priority"), ConfigValueType::integer);
  EXPECT_EQ(keys.at("layout.width"), ConfigValueType::width);
  EXPECT_EQ(keys.at("layout.priority"), ConfigValueType::integer_map);
  EXPECT_EQ(keys.at("sep.from_neighbours"), ConfigValueType::boolean);

  // Captures whatever the reader logs while the files load.
  log::Capture quiet;
  test::TempDir dir;
  for (const auto& [path, type] : keys) {
    for (bool right : {true, false}) {
      // Each key is written as a dotted key under [vexel]. For example, the wrong layout.width
      // writes "layout.width = true" and must fail with an error containing "`vexel.layout.width".
      auto file = dir.write("starship.toml", "[vexel]\n" + path + " = " + toml_value(type, right) + "\n");
      auto loaded = load_starship_config(file);
      EXPECT_EQ(loaded.has_value(), right) << path << " = " << toml_value(type, right);
      if (!loaded) {
        EXPECT_NE(loaded.error().find("`vexel." + path), std::string::npos) << loaded.error();
      }
    }
  }
}

class Schema : public ::testing::Test {
 protected:
  // Read from the source tree each time the fixture is built.
  Json m_schema = Json::parse(test::read_text(fs::path(VEXEL_SOURCE_DIR) / "docs/vexel.schema.json"));

  // `node`, with every "$ref" followed to what it names within the schema.
  const Json& resolved(const Json& node) const {
    if (!node.contains("$ref")) return node;
    // Only references within this schema are accepted; dropping the leading "#" leaves a JSON
    // pointer such as "/definitions/vexel". The result is a reference into m_schema, so the same
    // target always gives the same address.
    std::string ref = node["$ref"];
    EXPECT_TRUE(ref.starts_with("#/")) << ref;
    return resolved(m_schema.at(Json::json_pointer(ref.substr(1))));
  }

  // The schema of the value at the dotted `path` below the [vexel] table; nothing when it has none.
  const Json* at(const std::string& path) const {
    const Json* node = &resolved(m_schema["definitions"]["vexel"]);
    // The loop runs once per dotted part. For "a.b", start goes 0, then 2, then 4, which is past
    // the size 3 and ends it. A part that is not found gives nullptr.
    for (std::size_t start = 0; start <= path.size();) {
      std::size_t end = std::min(path.find('.', start), path.size());
      std::string key = path.substr(start, end - start);
      if (!node->contains("properties") || !(*node)["properties"].contains(key)) return nullptr;
      node = &resolved((*node)["properties"][key]);
      start = end + 1;
    }
    return node;
  }

  // Every key path the schema describes below `node`.
  void collect(const Json& node, const std::string& prefix, std::set<std::string>& paths) const {
    // Recurses only through properties, so keys described under items or additionalProperties are
    // not collected.
    if (!node.contains("properties")) return;
    for (const auto& [key, value] : node["properties"].items()) {
      std::string path = prefix.empty() ? key : prefix + "." + key;
      paths.insert(path);
      collect(resolved(value), path, paths);
    }
  }
};

TEST_F(Schema, DescribesEveryKeyTheReaderKnowsWithItsType) {
  for (const auto& [path, type] : known_keys()) {
    SCOPED_TRACE(path);
    const Json* node = at(path);
    ASSERT_NE(node, nullptr) << "missing from the schema";
    // A description is required only of top-level keys.
    EXPECT_TRUE(node->contains("description") || path.find('.') != std::string::npos);
    switch (type) {
      case ConfigValueType::text:
        EXPECT_EQ((*node)["type"], "string");
        break;
      case ConfigValueType::boolean:
        EXPECT_EQ((*node)["type"], "boolean");
        break;
      case ConfigValueType::number:
        EXPECT_EQ((*node)["type"], "number");
        break;
      case ConfigValueType::integer:
        EXPECT_EQ((*node)["type"], "integer");
        // Negative integers load, as the -5 case above shows, so no minimum may be set.
        EXPECT_FALSE(node->contains("minimum"));
        break;
      case ConfigValueType::width:
        // A width is described as either a string or an integer.
        EXPECT_EQ((*node)["type"], Json::array({"string", "integer"}));
        break;
      case ConfigValueType::u32:
        EXPECT_EQ((*node)["type"], "integer");
        EXPECT_EQ((*node)["minimum"], 0);
        // The maximum may be lower than the u32 limit but never above it.
        EXPECT_LE((*node)["maximum"].get<std::uint64_t>(), 4294967295u);
        break;
      case ConfigValueType::u64:
        EXPECT_EQ((*node)["type"], "integer");
        EXPECT_EQ((*node)["minimum"], 0);
        break;
      case ConfigValueType::text_list:
        EXPECT_EQ((*node)["type"], "array");
        EXPECT_EQ((*node)["items"]["type"], "string");
        break;
      case ConfigValueType::text_map:
        EXPECT_EQ((*node)["type"], "object");
        EXPECT_EQ((*node)["additionalProperties"]["type"], "string");
        break;
      case ConfigValueType::integer_map:
        EXPECT_EQ((*node)["type"], "object");
        EXPECT_EQ((*node)["additionalProperties"]["type"], "integer");
        break;
      case ConfigValueType::table:
        EXPECT_EQ((*node)["type"], "object");
        EXPECT_TRUE(node->contains("properties"));
        break;
    }
  }
}

TEST_F(Schema, DescribesNoKeyTheReaderDoesNotKnow) {
  std::set<std::string> described;
  collect(resolved(m_schema["definitions"]["vexel"]), "", described);
  auto keys = known_keys();
  for (const std::string& path : described) EXPECT_TRUE(keys.count(path)) << path;
  // Every described path is known, so equal sizes mean the two sets are the same.
  EXPECT_EQ(described.size(), keys.size());
}

// A vexel.toml holds the [vexel] table, or the same keys at its top level.
TEST_F(Schema, TheTopLevelTakesBothForms) {
  std::set<std::string> top_level{"vexel"};
  // The expected top level is "vexel" plus every key without a dot.
  for (const auto& [path, type] : known_keys())
    if (path.find('.') == std::string::npos) top_level.insert(path);
  std::set<std::string> described;
  for (const auto& [key, value] : m_schema["properties"].items()) {
    described.insert(key);
    if (key != "vexel") {
      // The addresses are equal only when the top-level entry and the [vexel] entry resolve to the
      // same node of the schema.
      EXPECT_EQ(&resolved(value), at(key)) << key;
    }
  }
  EXPECT_EQ(described, top_level);
  EXPECT_EQ(&resolved(m_schema["properties"]["vexel"]), &resolved(m_schema["definitions"]["vexel"]));
  // additionalProperties may be absent or true, but not false.
  EXPECT_NE(m_schema.value("additionalProperties", true), false)
      << "a starship.toml has starship's keys beside [vexel]";
}

}  // namespace
}  // namespace vexel
